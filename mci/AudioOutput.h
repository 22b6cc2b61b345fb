#pragma once

#include "AudioFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// The contract between the playback session and the outputs it plays through: a sound server's stream, or a
// file for the tests. One file per output implements it (PulseOutput, FileOutput).
//
// Frames are interleaved 32-bit float in the stream's format. An output counts frames from 0 at its open, in
// two counters: rendered (taken from its source) and heard (played to the listener). What lies between is what
// the server holds, and it can be rewritten: that is how a pause, a seek or a close is heard at once while the
// server keeps a large buffer.
namespace mci {

// How the desktop's mixer shows every stream of the program.
namespace StreamIdentity {
inline constexpr const char* applicationName = "Tembrolo";
inline constexpr const char* iconName = "tembrolo";
inline constexpr const char* role = "music";
}  // namespace StreamIdentity

// What an output pulls its frames from.
class OutputSource {
public:
    // The output's own thread, with the output held: writes what comes next into `room`, whole frames, and
    // returns the samples written. Fewer leaves the server to play out what it holds; the output asks again as
    // it plays. Must neither block nor lock.
    virtual std::size_t render(std::span<float> room) = 0;
    // Any thread, at most once: the output can play no more (its sound server went away).
    virtual void outputLost() = 0;

protected:
    ~OutputSource() = default;
};

// One open stream. Opened idle; render runs only after start().
class AudioOutput {
public:
    // Returns at once and never waits on the sound server; render has run for the last time. What the server
    // still holds is dropped.
    virtual ~AudioOutput() = default;

    // Once, from the thread that opened it.
    virtual void start() = 0;

    // While held, render does not run; every call below needs the output held.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual std::int64_t renderedFrames() const = 0;
    // Never past renderedFrames(); a frozen server's stream stops being heard.
    virtual std::int64_t heardFrames() const = 0;
    // Where a rewrite may begin: past what the listener has heard or is about to, so that nothing heard is
    // replaced.
    virtual std::int64_t earliestRewrite() const = 0;
    // Forgets what was rendered from `frame` on (earliestRewrite() ≤ frame ≤ renderedFrames()) and renders
    // anew from there at once: the server plays the new frames in place of the old ones.
    virtual void rewriteFrom(std::int64_t frame) = 0;

    AudioFormat format() const { return format_; }

protected:
    explicit AudioOutput(AudioFormat format) : format_(format) {}

private:
    const AudioFormat format_;
};

// Where outputs open: a connection to a sound server, made at the first open and kept.
class OutputBackend {
public:
    virtual ~OutputBackend() = default;
    // Opens a stream named `mediaName` that pulls from `source`. Throws OutputUnavailable.
    virtual std::unique_ptr<AudioOutput> open(AudioFormat format, const std::string& mediaName,
                                              OutputSource& source) = 0;
};

// Connects, or throws OutputUnavailable; may wait, bounded, on the sound server. Called on the feeder thread.
using OutputBackendFactory = std::function<std::shared_ptr<OutputBackend>()>;

}  // namespace mci
