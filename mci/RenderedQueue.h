#pragma once

#include "AudioOutput.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mci {

// What an output has rendered from its source and not yet passed on, kept on the output's side so that rewrites
// land there: the file output's buffer and PipeWire's queue ahead of its graph. Not thread-safe: the output holds
// its own lock around every call.
class RenderedQueue {
public:
    RenderedQueue(std::size_t channels, std::int64_t capacityFrames);

    std::int64_t frames() const { return static_cast<std::int64_t>((end_ - begin_) / channels_); }
    std::int64_t rendered() const { return rendered_; }
    // The first frame still held: all before it has been passed on.
    std::int64_t passedOn() const { return rendered_ - frames(); }

    // Renders until the queue is full or the source has nothing more.
    void topUp(OutputSource& source);
    // Forgets what was rendered from `frame` on (passedOn() ≤ frame ≤ rendered()).
    void rewriteFrom(std::int64_t frame);
    // The first `count` frames held (at most frames()), which pop() then passes on.
    std::span<const float> front(std::int64_t count) const;
    void pop(std::int64_t count);

private:
    const std::size_t channels_;
    const std::int64_t capacityFrames_;
    std::vector<float> samples_;  // what it holds is [begin_, end_)
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::int64_t rendered_ = 0;
};

}  // namespace mci
