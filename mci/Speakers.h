#pragma once

#include "AudioFormat.h"

#include <array>
#include <cstdint>
#include <span>

namespace mci {

// Where each channel of a decoded stream sounds, the same on every output: the default orders of WAV, FLAC and
// Vorbis (as decoded) for 1 to 8 channels, which files with no channel mask of their own are played in.
enum class Speaker : std::uint8_t {
    mono,
    frontLeft,
    frontRight,
    frontCenter,
    lowFrequency,
    rearLeft,
    rearRight,
    rearCenter,
    sideLeft,
    sideRight,
};

// The speakers of a stream's channels, in their order; `channels` within 1 and AudioFormat::mostChannels.
inline std::span<const Speaker> speakersFor(int channels)
{
    using enum Speaker;
    static constexpr std::array<std::array<Speaker, AudioFormat::mostChannels>, AudioFormat::mostChannels> layouts{{
        {mono},
        {frontLeft, frontRight},
        {frontLeft, frontRight, frontCenter},
        {frontLeft, frontRight, rearLeft, rearRight},
        {frontLeft, frontRight, frontCenter, rearLeft, rearRight},
        {frontLeft, frontRight, frontCenter, lowFrequency, rearLeft, rearRight},
        {frontLeft, frontRight, frontCenter, lowFrequency, rearCenter, sideLeft, sideRight},
        {frontLeft, frontRight, frontCenter, lowFrequency, rearLeft, rearRight, sideLeft, sideRight},
    }};
    return std::span(layouts[static_cast<std::size_t>(channels - 1)]).first(static_cast<std::size_t>(channels));
}

}  // namespace mci
