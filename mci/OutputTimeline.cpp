/*
 * Keeps the runs in order of output frame, so lookups and cuts work from the newest back.
 */
#include "OutputTimeline.h"

#include <algorithm>

namespace mci {

void OutputTimeline::beginRun(std::int64_t outputFrame, std::int64_t fileFrame, bool fadedIn)
{
    if (count_ == capacity) {
        // The dropped run's end becomes the answer for frames before the runs that remain.
        origin_ = runs_[0].fileStart + runs_[0].frames;
        std::move(runs_.begin() + 1, runs_.end(), runs_.begin());
        --count_;
    }
    runs_[count_++] = {.outputStart = outputFrame, .fileStart = fileFrame, .frames = 0, .fadeOutFrames = 0,
                       .fadedIn = fadedIn};
}

std::int64_t OutputTimeline::fileFrameAt(std::int64_t outputFrame) const
{
    for (std::size_t i = count_; i-- > 0;) {
        const auto& run = runs_[i];
        // A run of 50 from output 100 and file 5000 gives 5030 at 130, and 5050 from 150 on.
        if (run.outputStart <= outputFrame)
            return run.fileStart + std::min(outputFrame - run.outputStart, run.frames);
    }
    return origin_;
}

OutputTimeline::Place OutputTimeline::cutAt(std::int64_t outputFrame)
{
    // A run starting exactly at the cut stays, shortened to no frames.
    while (count_ > 0 && runs_[last()].outputStart > outputFrame)
        --count_;
    if (count_ == 0)
        return {outputFrame, origin_, nullptr};
    auto& run = runs_[last()];
    if (outputFrame < run.outputEnd()) {
        run.frames = outputFrame - run.outputStart;
        run.fadeOutFrames = 0;
        return {outputFrame, run.fileStart + run.frames, &run};
    }
    // With the run's end at 150 and a fade-out of 20, a cut at 160 moves to 170; one at 300 stays.
    return {std::max(outputFrame, run.quietFrom()), run.fileStart + run.frames, nullptr};
}

}  // namespace mci
