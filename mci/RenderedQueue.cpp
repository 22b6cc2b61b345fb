/*
 * Keeps the rendered samples as a window, begin_ to end_, in a flat buffer twice the queue's size:
 * topUp() appends at its end, pop() advances its start and rewriteFrom() pulls its end back.
 */
#include "RenderedQueue.h"

#include <algorithm>

namespace mci {

RenderedQueue::RenderedQueue(std::size_t channels, std::int64_t capacityFrames)
    : channels_(channels),
      capacityFrames_(capacityFrames),
      samples_(static_cast<std::size_t>(capacityFrames) * 2 * channels)
{
}

void RenderedQueue::topUp(OutputSource& source)
{
    while (frames() < capacityFrames_) {
        const auto wanted = static_cast<std::size_t>(capacityFrames_ - frames()) * channels_;
        // With a capacity of 100 frames, this happens only once begin_ is past frame 100, so the
        // fewer than 100 held cannot overlap their new place.
        if (samples_.size() - end_ < wanted) {  // what is held moves to the front, once a queue's worth
            std::copy(samples_.begin() + static_cast<std::ptrdiff_t>(begin_),
                      samples_.begin() + static_cast<std::ptrdiff_t>(end_), samples_.begin());
            end_ -= begin_;
            begin_ = 0;
        }
        const auto got = source.render(std::span(samples_).subspan(end_, wanted));
        end_ += got;
        rendered_ += static_cast<std::int64_t>(got / channels_);
        if (got == 0)
            return;
    }
}

void RenderedQueue::rewriteFrom(std::int64_t frame)
{
    // Must come before rendered_ changes, since passedOn() is derived from it.
    end_ = begin_ + static_cast<std::size_t>(frame - passedOn()) * channels_;
    rendered_ = frame;
}

std::span<const float> RenderedQueue::front(std::int64_t count) const
{
    return std::span(samples_).subspan(begin_, static_cast<std::size_t>(std::min(count, frames())) * channels_);
}

void RenderedQueue::pop(std::int64_t count)
{
    // rendered_ stays as it is, so passedOn() rises by what was popped.
    begin_ += static_cast<std::size_t>(std::min(count, frames())) * channels_;
}

}  // namespace mci
