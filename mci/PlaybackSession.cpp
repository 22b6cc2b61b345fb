#include "PlaybackSession.h"

#include "DeviceError.h"
#include "ErrorText.h"

#include <SDL_error.h>

#include <algorithm>

namespace mci {
namespace {

// About three quarters of a second ahead of the output: the feeder wakes a few times a second.
std::size_t ringSamples(AudioFormat format)
{
    return static_cast<std::size_t>(format.sampleRate) * static_cast<std::size_t>(format.channels) * 3 / 4;
}

SDL_sem* createSemaphore()
{
    SDL_sem* semaphore = SDL_CreateSemaphore(0);
    if (!semaphore)
        throw DeviceError(ErrorText::noAudioOutput(SDL_GetError()));
    return semaphore;
}

}  // namespace

PlaybackSession::PlaybackSession(std::unique_ptr<Decoder> decoder, OutputCloser& closer,
                                 Device::CompletionHandler onComplete)
    : decoder_(std::move(decoder)),
      format_(decoder_->format()),
      onComplete_(std::move(onComplete)),
      ring_(ringSamples(format_)),
      refillMark_(ring_.capacity() / 2),
      scratch_(decodeChunkFrames * static_cast<std::size_t>(format_.channels)),
      length_(decoder_->lengthFrames()),
      output_(closer, &PlaybackSession::render, this),
      fades_(format_),
      wake_(createSemaphore(), &SDL_DestroySemaphore),
      quietReached_(createSemaphore(), &SDL_DestroySemaphore)
{
    fillRing();  // the first audio is ready before open returns, all the ring holds: well under a millisecond
    // Proves there is an output, then lets it go: an output opened only at play starts sounding within a few
    // milliseconds, while one kept open meanwhile would queue a buffer of silence ahead of the first sound.
    output_.open(format_);
    output_.close();
    feeder_ = std::thread(&PlaybackSession::feed, this);
}

PlaybackSession::~PlaybackSession()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        silence();
    }
    wake();
    feeder_.join();
    // Not past a bounded wait: a stalled sound server must not hold the program up.
    if (output_.isOpen() && !quiet_.load())
        SDL_SemWaitTimeout(quietReached_.get(), fadeOutWaitMs);
    output_.close();
}

void PlaybackSession::play()
{
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::Playing)
        return;
    sound();
    mode_ = Mode::Playing;
    wake();
}

void PlaybackSession::pause()
{
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::Playing)
        return;
    silence();
    mode_ = Mode::Paused;
    idleOutputDeadline_ = Clock::now() + idleOutputLifetime;
    wake();
}

void PlaybackSession::resume()
{
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::Paused)
        return;
    sound();
    mode_ = Mode::Playing;
    wake();
}

void PlaybackSession::stop()
{
    std::lock_guard lock(mutex_);
    silence();
    mode_ = Mode::Stopped;
    idleOutputDeadline_ = Clock::now() + idleOutputLifetime;
    rewindTo(0);
}

void PlaybackSession::seek(std::int64_t frame)
{
    std::lock_guard lock(mutex_);
    rewindTo(std::clamp<std::int64_t>(frame, 0, length_));
}

std::int64_t PlaybackSession::length() const
{
    std::lock_guard lock(mutex_);
    return length_;
}

Mode PlaybackSession::mode() const
{
    std::lock_guard lock(mutex_);
    return mode_;
}

void PlaybackSession::render(void* self, std::span<float> samples)
{
    auto& session = *static_cast<PlaybackSession*>(self);
    if (session.output_.lost()) {  // hold the position until an output is back
        std::fill(samples.begin(), samples.end(), 0.0f);
        if (!session.outputLost_.exchange(true))
            session.wake();
        return;
    }
    const auto channels = static_cast<std::size_t>(session.format_.channels);
    const auto rest = samples.subspan(session.fades_.renderFadeOut(samples));
    if (session.silent_) {
        std::fill(rest.begin(), rest.end(), 0.0f);
        session.silenceRendered_ += static_cast<std::int64_t>(rest.size() / channels);
        if (session.silenceRendered_ >= tailFrames && !session.quiet_.exchange(true))
            SDL_SemPost(session.quietReached_.get());
        return;
    }
    const auto got = session.ring_.read(rest);
    session.fades_.applyFadeIn(rest.first(got));
    std::fill(rest.begin() + static_cast<std::ptrdiff_t>(got), rest.end(), 0.0f);
    session.playedFrames_.fetch_add(static_cast<std::int64_t>(got / channels), std::memory_order_release);
    if (session.endOfStream_.load(std::memory_order_acquire) && session.ring_.readable() == 0) {
        session.tailRendered_ += static_cast<std::int64_t>((rest.size() - got) / channels);
        if (session.tailRendered_ >= tailFrames && !session.drained_.exchange(true))
            session.wake();
    } else if (session.ring_.readable() <= session.refillMark_ && !session.refillRequested_.exchange(true)) {
        session.wake();
    }
}

void PlaybackSession::feed()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        refillRequested_.store(false);
        while (!quit_ && decodeChunk()) {
            lock.unlock();  // let the owner in between chunks
            lock.lock();
        }
        if (quit_)
            break;
        if (mode_ == Mode::Playing && drained_.load(std::memory_order_acquire)) {
            length_ = position();  // a stream that broke off early is as long as what was played
            output_.close();
            mode_ = Mode::Stopped;
            lock.unlock();
            if (onComplete_)
                onComplete_();
            lock.lock();
            continue;
        }
        if (mode_ == Mode::Playing && !restoreOutput()) {
            lock.unlock();
            SDL_SemWaitTimeout(wake_.get(), outputRetryMs);
        } else if (mode_ != Mode::Playing && output_.isOpen()) {
            const auto now = Clock::now();
            if (now >= idleOutputDeadline_) {
                output_.close();
                continue;
            }
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(idleOutputDeadline_ - now);
            lock.unlock();
            SDL_SemWaitTimeout(wake_.get(), static_cast<Uint32>(wait.count()));
        } else {
            lock.unlock();
            SDL_SemWait(wake_.get());
        }
        lock.lock();
    }
}

bool PlaybackSession::decodeChunk()
{
    if (endOfStream_.load(std::memory_order_relaxed))
        return false;
    const auto channels = static_cast<std::size_t>(format_.channels);
    const auto frames = std::min(ring_.writable() / channels, decodeChunkFrames);
    if (frames == 0)
        return false;
    const auto got = decoder_->read(scratch_.data(), frames);
    ring_.write({scratch_.data(), got * channels});
    if (got < frames) {
        endOfStream_.store(true, std::memory_order_release);
        return false;
    }
    return true;
}

void PlaybackSession::fillRing()
{
    while (decodeChunk()) {
    }
}

void PlaybackSession::rewindTo(std::int64_t frame)
{
    decoder_->seek(frame);
    const bool outputOpen = output_.isOpen();
    if (outputOpen)
        output_.lock();
    const bool audible = outputOpen && !silent_;
    if (audible)
        fades_.fadeOutFrom(ring_);
    ring_.reset();
    playedFrames_.store(frame, std::memory_order_release);
    endOfStream_.store(false);
    drained_.store(false);
    refillRequested_.store(false);
    tailRendered_ = 0;
    fillRing();  // refilled before the output runs again: a seek while playing leaves no gap
    if (audible)
        fades_.fadeInNext();
    if (outputOpen)
        output_.unlock();
    wake();
}

bool PlaybackSession::restoreOutput()
{
    if (outputLost_.exchange(false))
        output_.close();
    if (output_.isOpen())
        return true;
    try {
        sound();
        return true;
    } catch (const DeviceError&) {
        return false;  // the sound server is not back yet
    }
}

void PlaybackSession::sound()
{
    const bool opening = !output_.isOpen();
    if (opening)
        output_.open(format_);  // opens paused: nothing renders until the fields below are set
    else
        output_.lock();
    silent_ = false;
    if (position() > 0)
        fades_.fadeInNext();
    if (opening)
        output_.setPaused(false);
    else
        output_.unlock();
}

void PlaybackSession::silence()
{
    if (!output_.isOpen() || silent_)
        return;
    output_.lock();
    fades_.fadeOutFrom(ring_);
    silent_ = true;
    silenceRendered_ = 0;
    quiet_.store(false);
    output_.unlock();
}

}  // namespace mci
