#pragma once

#include "Decoder.h"
#include "Device.h"
#include "LiveOutput.h"
#include "AudioOutput.h"
#include "StreamBuffer.h"
#include "Wakeup.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace mci {

// One open file being played. Three threads meet here:
// - the owner's thread calls the public members; after open none of them waits on the file or on the sound
//   server, and none holds mutex_ for longer than a few assignments;
// - the feeder thread does all the file's I/O and every wait on the sound server: it opens the decoder and
//   connects to the server, decodes ahead into the stream's ring, makes the seeks the owner asks for, and opens,
//   replaces, closes and finishes the outputs;
// - the output's own thread renders the current output (LiveOutput) from the ring; it never waits.
// The owner and the feeder share the session through shared_ptr: a feeder stuck in a read that never returns
// (a stalled network share) is let go at close and ends, freeing the session, whenever its read returns.
class PlaybackSession {
public:
    using Clock = std::chrono::steady_clock;

    // How long open waits for the file's first audio and for the output before it gives up.
    static constexpr std::chrono::seconds openTimeout{5};

    // Opens `path` on a new feeder thread and waits, at most openTimeout, until its first audio is decoded and
    // the outputs are reachable: connects through `connect` first where `backend` is null. Throws DeviceError
    // (OutputUnavailable where there is no output), or std::bad_alloc / std::system_error where memory or a
    // thread runs out.
    static std::shared_ptr<PlaybackSession> open(const std::string& path, std::shared_ptr<OutputBackend> backend,
                                                 const OutputBackendFactory& connect, Device::Handlers handlers);
    // Silences the output and lets the feeder go; after it, nothing calls the completion handler. Waits at most
    // fadeOutWait + feederExitWait. Owner thread, once.
    void close() noexcept;

    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;
    ~PlaybackSession();

    // Play and resume return at once: the feeder opens the output, trying again until soundServerGrace has
    // passed. Where none opens by then, the mode goes back to what it was and the failure handler gets the text.
    void play();
    void pause();
    void resume();
    void stop();
    void seek(std::int64_t frame);  // throws DeviceError for any frame but 0 where the file cannot seek

    std::int64_t position() const;  // where a pending seek will land, or what the output has played
    std::int64_t length() const;
    AudioFormat format() const { return format_; }
    bool canSeek() const { return canSeek_; }
    const Tags& tags() const { return tags_; }
    const std::shared_ptr<OutputBackend>& backend() const { return backend_; }
    Mode mode() const;

private:
    PlaybackSession(std::string path, std::shared_ptr<OutputBackend> backend, OutputBackendFactory connect,
                    Device::Handlers handlers);

    // How long closing waits for the fade-out to be rendered, and then for the feeder to end.
    static constexpr std::chrono::milliseconds fadeOutWait{300};
    static constexpr std::chrono::milliseconds feederExitWait{200};
    // A silent output (paused or stopped) is kept this long, then closed, so that nothing wakes while nothing
    // plays; a resume within it sounds again at once.
    static constexpr std::chrono::milliseconds idleOutputLifetime{750};
    // The shortest wait for the listener to hear the end: the server's clock is read, not told.
    static constexpr std::chrono::milliseconds drainPoll{5};
    // How often a session that is to play and has no output tries to open one.
    static constexpr std::chrono::milliseconds outputRetry{500};
    static constexpr std::size_t decodeChunkFrames = 4096;

    // Feeder thread. Those given `lock` are called holding mutex_ through it; they drop it around anything slow
    // (file I/O, opening or closing an output) and take it again before they return.
    void run() noexcept;
    bool openStream() noexcept;
    void feedLoop(std::unique_lock<std::mutex>& lock);
    bool decodeChunkOutsideLock(std::unique_lock<std::mutex>& lock);
    void makeSeek(std::unique_lock<std::mutex>& lock);
    void replaceLostOutput(std::unique_lock<std::mutex>& lock);
    void openOutput(std::unique_lock<std::mutex>& lock);
    // Holding mutex_: no output is to be had; the mode goes back and the user is told `failure`, or where there
    // is none, that the grace has passed.
    void giveUpOnOutputLocked(const std::optional<std::string>& failure);
    void finishPlayback(std::unique_lock<std::mutex>& lock);
    void waitForWork(std::unique_lock<std::mutex>& lock);
    // Feeder thread, without mutex_: the decoder and the ring's writing side are the feeder's alone.
    // Decodes one chunk into the ring; false when the ring is full or the stream has ended.
    bool decodeChunk();
    // Reads up to `frames` frames into decoded_; sets the end of stream where the decoder has no more.
    std::size_t decode(std::size_t frames);
    // The file can be read no further: the stream ends at what was read before, and the play that reaches it
    // ends with the failure's text instead of completing.
    void breakOff(const std::exception& failure);
    // Opens the file again after it broke off; it must still be what was opened. Throws DeviceError.
    void reopenDecoder();

    // Owner thread.
    void startPlaying(bool onlyWhenPaused);
    // Owner thread, holding mutex_.
    void requestSeekLocked(std::int64_t frame);
    // What the sound server calls the stream: the file's name.
    std::string streamName() const;
    // Either thread, holding mutex_ through `lock`: drops `output` with the lock released; the stream goes
    // back to where the listener left it.
    void dropOutsideLock(std::unique_lock<std::mutex>& lock, std::unique_ptr<LiveOutput> output);

    // Immutable after open (set before the feeder reports the open, read freely after).
    const std::string path_;
    std::shared_ptr<OutputBackend> backend_;
    const OutputBackendFactory connect_;
    const Device::Handlers handlers_;
    AudioFormat format_;
    bool canSeek_ = false;
    Tags tags_;
    Wakeup feederWakeup_;                   // posted by every side; the feeder waits on it
    std::unique_ptr<StreamBuffer> stream_;  // the pointer; the stream's own fields are lock-free

    // Feeder thread only.
    std::unique_ptr<Decoder> decoder_;  // none once the file broke off, until a seek opens it again
    std::vector<float> decoded_;        // decoded frames on their way into the ring
    std::optional<std::string> streamFailure_;  // why the stream ends where it does, where the file broke off

    // Under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable changed_;  // the open has ended, or the feeder has
    // Where the open is: reading the file, then waiting on the sound server to prove the output.
    enum class Opening { ReadingFile, ReachingOutput, Done, Failed } opening_ = Opening::ReadingFile;
    std::exception_ptr openFailure_;
    bool quit_ = false;
    bool feederEnded_ = false;
    Mode mode_ = Mode::Stopped;
    // Playing without an output, which play or resume asked for, or which was lost: where none opens by the
    // deadline, the mode becomes `fallback` (what it was before the play; Paused for one lost) and the failure
    // handler is told.
    struct OutputWanted {
        Mode fallback;
        Clock::time_point deadline;
        bool lost;
        // Why the last attempt found no output, where the server answered and said why (no such sink, say).
        std::optional<std::string> refusal = std::nullopt;
    };
    std::optional<OutputWanted> outputWanted_;
    Clock::time_point outputRetryAt_;
    std::int64_t length_ = 0;
    std::optional<std::int64_t> seekTarget_;  // asked for by the owner, not made yet by the feeder
    std::unique_ptr<LiveOutput> output_;
    Clock::time_point idleOutputDeadline_;

    // Owner thread only.
    std::thread feeder_;
};

}  // namespace mci
