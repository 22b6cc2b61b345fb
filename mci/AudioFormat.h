#pragma once

namespace mci {

// Decoded audio is always interleaved 32-bit float; only rate and channel count vary.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;

    // What the device plays. A header can claim any rate and channel count, and the output's buffers are sized
    // from them: at most 8 channels (7.1), and at most libpulse's 8 × 48 kHz (PA_RATE_MAX).
    static constexpr int mostChannels = 8;
    static constexpr int lowestRate = 1;
    static constexpr int highestRate = 384000;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

constexpr bool isPlayable(const AudioFormat& format)
{
    return format.channels >= 1 && format.channels <= AudioFormat::mostChannels &&
           format.sampleRate >= AudioFormat::lowestRate && format.sampleRate <= AudioFormat::highestRate;
}

}  // namespace mci
