#pragma once

#include "AudioFormat.h"
#include "RingBuffer.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace mci {

// A few milliseconds of fade wherever playback starts or stops mid-wave, so that it never clicks.
// The owner arms a fade while the output is held; the audio thread renders it.
class Fades {
public:
    explicit Fades(AudioFormat format);

    // The frames where playback leaves off, taken from the ring without consuming them, will be rendered
    // fading to silence before anything else. Returns the fade's frames.
    std::size_t fadeOutFrom(const RingBuffer& ring);
    void cancelFadeOut() { fadeOutFrames_ = fadeOutDone_ = 0; }
    bool fadingOut() const { return fadeOutDone_ < fadeOutFrames_; }
    // The next frames rendered from the ring fade in, `done` frames into the fade.
    void fadeInNext(std::size_t done = 0) { fadeInDone_ = std::min(done, rampFrames_); }

    // Audio thread: writes what is left of a fade-out; returns the samples written.
    std::size_t renderFadeOut(std::span<float> out);
    // Audio thread: scales the samples just read from the ring while a fade-in runs.
    void applyFadeIn(std::span<float> samples);

private:
    const std::size_t channels_;
    const std::size_t rampFrames_;
    std::vector<float> fadeOut_;
    std::size_t fadeOutFrames_ = 0;
    std::size_t fadeOutDone_ = 0;
    std::size_t fadeInDone_;
};

}  // namespace mci
