/*
 * Ramps the gain of interleaved samples linearly down to silence or up from it, frame by frame.
 * fadeOutFrom copies frames out of the ring, and renderFadeOut then works through that copy, over
 * several calls if the room is small. applyFadeIn scales samples in place and does nothing once
 * its count has reached the ramp's length.
 */
#include "Fades.h"

#include <algorithm>

namespace mci {
namespace {

constexpr int rampsPerSecond = 200;  // 5 ms: short enough to go unheard as a fade, long enough not to click

}  // namespace

Fades::Fades(AudioFormat format)
    : channels_(static_cast<std::size_t>(format.channels)),
      rampFrames_(std::max(1, format.sampleRate / rampsPerSecond)),
      fadeOut_(rampFrames_ * channels_),
      fadeInDone_(rampFrames_)
{
}

std::size_t Fades::fadeOutFrom(const RingBuffer& ring)
{
    fadeOutFrames_ = ring.peek(fadeOut_) / channels_;
    fadeOutDone_ = 0;
    fadeInDone_ = rampFrames_;
    return fadeOutFrames_;
}

std::size_t Fades::renderFadeOut(std::span<float> out)
{
    const auto frames = std::min(fadeOutFrames_ - fadeOutDone_, out.size() / channels_);
    for (std::size_t frame = 0; frame < frames; ++frame, ++fadeOutDone_) {
        // Four frames get 3/4, 2/4, 1/4 and 0, so the last is silent however short the fade.
        const float gain = float(fadeOutFrames_ - 1 - fadeOutDone_) / float(fadeOutFrames_);
        for (std::size_t channel = 0; channel < channels_; ++channel)
            out[frame * channels_ + channel] = fadeOut_[fadeOutDone_ * channels_ + channel] * gain;
    }
    return frames * channels_;
}

void Fades::applyFadeIn(std::span<float> samples)
{
    const auto frames = std::min(rampFrames_ - fadeInDone_, samples.size() / channels_);
    for (std::size_t frame = 0; frame < frames; ++frame, ++fadeInDone_) {
        const float gain = float(fadeInDone_ + 1) / float(rampFrames_);
        for (std::size_t channel = 0; channel < channels_; ++channel)
            samples[frame * channels_ + channel] *= gain;
    }
}

}  // namespace mci
