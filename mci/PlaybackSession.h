#pragma once

#include "AudioOutput.h"
#include "Decoder.h"
#include "Device.h"
#include "Fades.h"
#include "RingBuffer.h"

#include <SDL_mutex.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mci {

// One open file being played. Three threads meet here:
// - the owner's thread calls the public members;
// - the feeder thread decodes into the ring ahead of the output and finishes playback at the end;
// - SDL's audio thread renders from the ring; it never locks and never touches the decoder.
// `mutex_` guards the decoder, the mode and the output; the feeder holds it for one chunk at a time.
// What only the audio thread reads (fades, silence) the owner changes with the output held.
class PlaybackSession {
public:
    PlaybackSession(std::unique_ptr<Decoder> decoder, OutputCloser& closer, Device::CompletionHandler onComplete);
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    void play();
    void pause();
    void resume();
    void stop();
    void seek(std::int64_t frame);

    std::int64_t position() const { return playedFrames_.load(std::memory_order_acquire); }
    std::int64_t length() const;
    AudioFormat format() const { return format_; }
    Mode mode() const;

private:
    using Clock = std::chrono::steady_clock;
    // A silent output (paused or stopped) is kept this long, then closed, so that nothing wakes while nothing
    // plays. Longer than the fade and the silence behind it take to reach the sound server.
    static constexpr std::chrono::milliseconds idleOutputLifetime{750};
    // How often a session that lost its output tries to open a new one.
    static constexpr Uint32 outputRetryMs = 500;
    // How long closing the file waits for its fade-out to be rendered.
    static constexpr Uint32 fadeOutWaitMs = 300;
    static constexpr std::size_t decodeChunkFrames = 4096;
    // Silence rendered after the last sound before the output may close: closing it any sooner would cut off
    // what is still queued in the sound server.
    static constexpr std::int64_t tailFrames = 2 * AudioOutput::bufferFrames;

    static void render(void* self, std::span<float> samples);
    void feed();
    // While playing without an output: replaces a lost one; false when none can be opened yet.
    bool restoreOutput();
    // Decodes one chunk into the ring; false when the ring is full or the stream has ended.
    bool decodeChunk();
    // Decodes until the ring is full or the stream has ended, so a starved feeder cannot leave a gap at a start.
    void fillRing();
    // Moves decoder, ring and position to `frame` as one step, with the output held.
    void rewindTo(std::int64_t frame);
    // Makes the output sound from the current position (fading in unless at the start), opening it if needed.
    void sound();
    // Fades the output to silence, keeping the position.
    void silence();
    void wake() { SDL_SemPost(wake_.get()); }

    const std::unique_ptr<Decoder> decoder_;
    const AudioFormat format_;
    const Device::CompletionHandler onComplete_;
    RingBuffer ring_;
    const std::size_t refillMark_;
    std::vector<float> scratch_;  // one decoded chunk on its way into the ring

    mutable std::mutex mutex_;
    std::int64_t length_;
    Mode mode_ = Mode::Stopped;
    Clock::time_point idleOutputDeadline_;
    bool quit_ = false;
    AudioOutput output_;

    std::atomic<std::int64_t> playedFrames_{0};
    std::atomic<bool> endOfStream_{false};
    std::atomic<bool> drained_{false};
    std::atomic<bool> refillRequested_{false};
    std::int64_t tailRendered_ = 0;  // audio thread only, or with the output held
    Fades fades_;                    // likewise
    bool silent_ = true;             // likewise: renders silence without consuming the ring
    std::int64_t silenceRendered_ = 0;  // likewise
    std::atomic<bool> quiet_{true};  // the fade-out and tailFrames of silence behind it have been rendered
    std::atomic<bool> outputLost_{false};
    // Posted by every side when the feeder has something to do; SDL's semaphore never locks in post.
    const std::unique_ptr<SDL_sem, void (*)(SDL_sem*)> wake_;
    const std::unique_ptr<SDL_sem, void (*)(SDL_sem*)> quietReached_;
    std::thread feeder_;
};

}  // namespace mci
