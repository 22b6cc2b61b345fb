#pragma once

#include "AudioOutput.h"
#include "Fades.h"
#include "StreamBuffer.h"
#include "Wakeup.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace mci {

// One opened output and everything that belongs to it: its fades, its silence and tail, whether it has gone
// quiet, been lost or played the stream out. Made when the output opens and dropped when it closes, so nothing
// an earlier output saw is ever taken for this one's.
//
// Threads: any thread may make and drop one (the session hands it over under its lock); the audio thread renders
// from the stream; the owner and the feeder steer it through the lock-free calls below.
class LiveOutput {
public:
    using Clock = std::chrono::steady_clock;

    // Silence rendered after the last sound before the output may close: closing any sooner would cut off what
    // the sound server still holds.
    static constexpr std::int64_t tailFrames = 2 * AudioOutput::bufferFrames;

    // Opens paused, in the stream's format, named `streamName` on the sound server. Throws DeviceError.
    LiveOutput(OutputCloser& closer, StreamBuffer& stream, const std::string& streamName);
    // Render has run for the last time when it returns; the closer closes the device off this thread.
    ~LiveOutput() = default;
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;

    // Lets render run. Once, after the output has been handed over.
    void start() { output_.setPaused(false); }

    // Lock-free, from one thread at a time: the output fades in or out from its next buffer on.
    void setAudible(bool audible);
    // Everything rendered since the last sound has faded out, with the tail of silence behind it.
    bool quiet() const { return quiet_.load(); }
    // The sound server went away under it.
    bool lost() const { return lost_.load(); }
    // It has rendered the end of the stream and the tail behind it.
    bool drained() const { return drained_.load(); }
    // Waits until quiet() or the deadline; true when quiet.
    bool waitUntilQuiet(Clock::time_point deadline);

    // Feeder: moves the stream to another place with render held. `refill` resets the ring and the position; a
    // sounding output fades out of the old place first and into the new one once no seek is pending.
    template <typename Refill>
    void jump(Refill&& refill)
    {
        output_.lock();
        if (rendering_)
            beginFadeOut();
        refill();
        tailRendered_ = 0;
        drained_.store(false);
        output_.unlock();
    }

private:
    static void render(void* self, std::span<float> samples);
    void renderInto(std::span<float> samples);
    void renderSilence(std::span<float> samples);
    void renderStream(std::span<float> samples);
    void beginFadeOut();
    void beginFadeIn();

    StreamBuffer& stream_;

    // Atomics: set by the owner or the feeder (audible_) or by the audio thread (the rest).
    std::atomic<bool> audible_{false};
    std::atomic<bool> quiet_{true};
    std::atomic<bool> lost_{false};
    std::atomic<bool> drained_{false};
    Wakeup quietReached_;

    // Audio thread only, or inside jump() with render held.
    Fades fades_;
    bool rendering_ = false;                  // false: renders silence and leaves the ring alone
    std::int64_t silenceRendered_ = tailFrames;  // since the last sound; a fresh output has none to let out
    std::int64_t tailRendered_ = 0;           // silence rendered past the end of the stream

    AudioOutput output_;  // last: closed first, while everything render touches is still there
};

}  // namespace mci
