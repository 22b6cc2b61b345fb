#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mci {

// Which frames of the file an output rendered where, so that what the listener hears can be told in the file's
// frames, and a rewrite can go back to the file's frame at any unheard place.
//
// The output's frames fall into runs of consecutive file frames, each ending in a fade-out; between runs it
// renders silence. A run may be empty: it marks where the file's place moved while nothing sounded (a seek).
class OutputTimeline {
public:
    struct Run {
        std::int64_t outputStart = 0;
        std::int64_t fileStart = 0;
        std::int64_t frames = 0;
        std::int64_t fadeOutFrames = 0;  // rendered after the run, once it has ended
        bool fadedIn = false;            // its first frames were rendered through a fade-in
        std::int64_t outputEnd() const { return outputStart + frames; }
        std::int64_t quietFrom() const { return outputEnd() + fadeOutFrames; }
    };

    // What a rewrite from an output frame goes back to.
    struct Place {
        std::int64_t outputFrame;  // where the rewrite begins: never inside a fade-out, which plays out whole
        std::int64_t fileFrame;    // the file's frame rendered there
        const Run* run;            // the run that goes on from there, or null: silence
    };

    explicit OutputTimeline(std::int64_t fileStart) : origin_(fileStart) {}

    void beginRun(std::int64_t outputFrame, std::int64_t fileFrame, bool fadedIn);
    void extendRun(std::int64_t frames) { runs_[last()].frames += frames; }
    void endRun(std::int64_t fadeOutFrames) { runs_[last()].fadeOutFrames = fadeOutFrames; }

    // The file's frame that plays at `outputFrame`; after a run, where the run left off.
    std::int64_t fileFrameAt(std::int64_t outputFrame) const;
    // Where the output sounds nothing from on: past the last run's fade-out.
    std::int64_t quietFrom() const { return count_ == 0 ? 0 : runs_[last()].quietFrom(); }
    // Forgets everything rendered from `outputFrame` on, and tells where rendering goes on.
    Place cutAt(std::int64_t outputFrame);

private:
    static constexpr std::size_t capacity = 16;
    std::size_t last() const { return count_ - 1; }

    std::int64_t origin_;  // the file's frame before any run
    // The latest runs, oldest first; the oldest make room when it is full, long heard by then.
    std::array<Run, capacity> runs_{};
    std::size_t count_ = 0;
};

}  // namespace mci
