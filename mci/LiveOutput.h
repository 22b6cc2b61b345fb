#pragma once

#include "AudioOutput.h"
#include "Fades.h"
#include "OutputTimeline.h"
#include "StreamBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace mci {

// One opened output and everything that belongs to it: its fades, what it rendered where, whether it has been
// lost. Made when the output opens and dropped when it closes, so nothing an earlier output saw is ever taken
// for this one's.
//
// The output renders ahead of the listener by what the sound server holds, up to half a second. Whatever changes
// what should sound (pause, resume, a seek, close) rewrites the unheard part at once, so it is heard within a
// few milliseconds; the ring keeps every unheard frame for that.
//
// Threads: the owner and the feeder steer it through the public calls, each holding the output for a moment;
// the output's thread renders from the stream.
class LiveOutput final : private OutputSource {
public:
    using Clock = std::chrono::steady_clock;

    // Opens idle, in the stream's format, named `streamName` on the sound server. Throws DeviceError.
    LiveOutput(OutputBackend& backend, StreamBuffer& stream, const std::string& streamName);
    // Render has run for the last time when it returns; what the server still holds is dropped, and the stream
    // goes back to what the listener heard, for the next output to play on from.
    ~LiveOutput();
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;

    // Lets render run. Once, after the output has been handed over.
    void start() { output_->start(); }

    // Sounds the stream, or fades out of it, from the earliest unheard frame on.
    void setAudible(bool audible);
    // The listener has heard the last fade-out, and nothing sounds after it.
    bool quiet() const;
    // Waits until quiet() or the deadline; true when quiet.
    bool waitUntilQuiet(Clock::time_point deadline) const;
    // The sound server went away under it.
    bool lost() const { return lost_.load(); }
    // How long until the listener has heard the end of the stream; zero once heard, max() before the output
    // has rendered it.
    Clock::duration untilDrained() const;
    // The file's frame the listener hears now.
    std::int64_t heardPosition() const;

    // Feeder: moves the stream to another place. `refill` resets the ring to the new place, at the file's frame
    // it returns; a sounding output fades out of the old place first and into the new one.
    template <typename Refill>
    void jump(Refill&& refill)
    {
        Held held(*output_);
        const auto from = cutAtEarliestRewrite();
        if (rendering_)
            beginFadeOut();
        const std::int64_t fileFrame = refill();
        ringStartOutput_ = std::max(timeline_.quietFrom(), from);
        timeline_.beginRun(ringStartOutput_, fileFrame, false);
        endOutput_ = -1;
        output_->rewriteFrom(from);
    }

private:
    class Held {
    public:
        explicit Held(AudioOutput& output) : output_(output) { output_.lock(); }
        ~Held() { output_.unlock(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        AudioOutput& output_;
    };

    // OutputSource, on the output's thread.
    std::size_t render(std::span<float> room) override;
    void outputLost() override;

    // Held:
    std::size_t renderStream(std::span<float> room, std::int64_t outputFrame);
    void beginFadeOut();
    void beginFadeIn(std::int64_t outputFrame);
    // Forgets what was rendered from the earliest unheard frame on, and goes back to how rendering stood
    // there. Returns that frame.
    std::int64_t cutAtEarliestRewrite();
    void releaseHeard();
    std::int64_t heardPositionHeld() const;
    std::int64_t fileFrameOfRing() const;
    std::size_t ringPositionOf(std::int64_t fileFrame) const;
    Clock::duration framesToTime(std::int64_t frames) const;

    StreamBuffer& stream_;
    const std::int64_t channels_;
    // How little of the stream the server may hold before render pads it with silence, while the feeder is late.
    const std::int64_t lowWaterFrames_;

    // Atomics.
    std::atomic<bool> audible_{false};
    std::atomic<bool> lost_{false};

    // Held only.
    Fades fades_;
    OutputTimeline timeline_;
    bool rendering_ = false;            // false: renders nothing of the ring
    std::int64_t silenceUntil_ = 0;     // what a rewrite replaced is covered with silence up to here
    std::int64_t endOutput_ = -1;       // where the stream's end was rendered
    std::int64_t ringStartOutput_ = 0;  // the output's frame from which on it renders what the ring now holds

    std::unique_ptr<AudioOutput> output_;  // last: closed first, while everything render touches is still there
};

}  // namespace mci
