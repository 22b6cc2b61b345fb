#include "PlaybackSession.h"

#include "DeviceError.h"
#include "ErrorText.h"
#include "Exhaustion.h"

#include <algorithm>

namespace mci {
namespace {

// Frames decoded at an open or a seek before the output may sound from there: two chunks, or what the ring
// holds.
constexpr std::size_t primeChunks = 2;

}  // namespace

PlaybackSession::PlaybackSession(std::string path, std::shared_ptr<OutputBackend> backend,
                                 OutputBackendFactory connect, Device::Handlers handlers)
    : path_(std::move(path)), backend_(std::move(backend)), connect_(std::move(connect)), handlers_(std::move(handlers))
{
}

// Runs on whichever thread lets go last: the owner's, or a feeder that was let go while stuck.
PlaybackSession::~PlaybackSession() = default;

std::shared_ptr<PlaybackSession> PlaybackSession::open(const std::string& path, std::shared_ptr<OutputBackend> backend,
                                                       const OutputBackendFactory& connect, Device::Handlers handlers)
{
    std::shared_ptr<PlaybackSession> session(
        new PlaybackSession(path, std::move(backend), connect, std::move(handlers)));
    session->feeder_ = std::thread([session] { session->run(); });

    std::unique_lock lock(session->mutex_);
    const bool answered = session->changed_.wait_for(lock, openTimeout, [&] {
        return session->opening_ == Opening::Done || session->opening_ == Opening::Failed;
    });
    if (!answered) {
        // The read or the sound server still hangs: the feeder ends by itself once it returns, seeing quit_.
        session->quit_ = true;
        const Opening stuckAt = session->opening_;
        lock.unlock();
        session->feeder_.detach();
        const int seconds = static_cast<int>(openTimeout.count());
        if (stuckAt == Opening::ReachingOutput)
            throw SoundServerSilent(seconds);
        throw DeviceError(ErrorText::openTimedOut(path, seconds));
    }
    if (session->opening_ == Opening::Failed) {
        const auto failure = session->openFailure_;
        lock.unlock();
        session->feeder_.join();  // it has nothing left to do
        std::rethrow_exception(failure);
    }
    return session;
}

void PlaybackSession::close() noexcept
{
    std::unique_ptr<LiveOutput> output;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        output = std::move(output_);
        if (output)
            output->setAudible(false);
    }
    feederWakeup_.post();
    if (output) {
        // Not past a bounded wait: a stalled sound server must not hold the program up.
        output->waitUntilQuiet(Clock::now() + fadeOutWait);
        output.reset();
    }
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, feederExitWait, [this] { return feederEnded_; })) {
        lock.unlock();
        feeder_.join();
    } else {
        lock.unlock();
        feeder_.detach();  // stuck in a read: it ends, and frees the session, whenever the read returns
    }
}

void PlaybackSession::play() { startPlaying(false); }

void PlaybackSession::resume() { startPlaying(true); }

void PlaybackSession::startPlaying(bool onlyWhenPaused)
{
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::Playing || (onlyWhenPaused && mode_ != Mode::Paused))
        return;
    if (output_) {
        output_->setAudible(true);  // returns at once, whatever the server does
    } else {
        // The feeder opens one now.
        outputWanted_ = OutputWanted{mode_, Clock::now() + soundServerGrace, false};
        outputRetryAt_ = Clock::now();
    }
    mode_ = Mode::Playing;
    feederWakeup_.post();
}

void PlaybackSession::pause()
{
    std::lock_guard lock(mutex_);
    if (mode_ != Mode::Playing)
        return;
    if (output_)
        output_->setAudible(false);
    outputWanted_.reset();
    mode_ = Mode::Paused;
    idleOutputDeadline_ = Clock::now() + idleOutputLifetime;
    feederWakeup_.post();
}

void PlaybackSession::stop()
{
    std::lock_guard lock(mutex_);
    if (output_)
        output_->setAudible(false);
    if (mode_ != Mode::Stopped)
        idleOutputDeadline_ = Clock::now() + idleOutputLifetime;
    outputWanted_.reset();
    mode_ = Mode::Stopped;
    requestSeekLocked(0);
    feederWakeup_.post();
}

void PlaybackSession::seek(std::int64_t frame)
{
    std::lock_guard lock(mutex_);
    frame = std::clamp<std::int64_t>(frame, 0, length_);
    if (!canSeek_ && frame != 0)
        throw DeviceError(ErrorText::cannotSeek(path_));
    requestSeekLocked(frame);
    feederWakeup_.post();
}

void PlaybackSession::requestSeekLocked(std::int64_t frame)
{
    seekTarget_ = frame;
    stream_->seekPending.store(true);
}

std::int64_t PlaybackSession::position() const
{
    std::lock_guard lock(mutex_);
    if (seekTarget_)
        return *seekTarget_;
    return output_ ? output_->heardPosition() : stream_->playedFrames.load();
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

// --- the feeder thread

void PlaybackSession::run() noexcept
{
    if (!openStream())
        return;
    {
        std::unique_lock lock(mutex_);
        feedLoop(lock);
    }
    std::lock_guard lock(mutex_);
    feederEnded_ = true;
    changed_.notify_all();
}

bool PlaybackSession::openStream() noexcept
{
    try {
        auto decoder = openDecoder(path_);
        auto stream = std::make_unique<StreamBuffer>(decoder->format(), feederWakeup_);
        const auto channels = static_cast<std::size_t>(stream->format.channels);
        decoded_.resize(primeChunks * decodeChunkFrames * channels);
        {
            std::lock_guard lock(mutex_);
            if (quit_)
                return false;  // given up on while the file was being opened
            opening_ = Opening::ReachingOutput;
        }
        // Reaching the server proves there is an output; the stream itself opens at play, and sounds within a few
        // milliseconds.
        auto backend = backend_ ? backend_ : connect_();
        std::lock_guard lock(mutex_);
        if (quit_)
            return false;
        backend_ = std::move(backend);
        format_ = stream->format;
        canSeek_ = decoder->canSeek();
        tags_ = decoder->tags();
        length_ = decoder->lengthFrames();
        decoder_ = std::move(decoder);
        stream_ = std::move(stream);
    } catch (...) {
        std::lock_guard lock(mutex_);
        openFailure_ = std::current_exception();
        opening_ = Opening::Failed;
        feederEnded_ = true;
        changed_.notify_all();
        return false;
    }
    // The first audio is ready before open returns, as much as after a seek; the feeder fills the rest of the
    // ring while the caller goes on, so a file on a slow share opens after a few reads, not a ring's worth.
    for (std::size_t chunk = 0; chunk < primeChunks && decodeChunk(); ++chunk) {
    }
    std::lock_guard lock(mutex_);
    opening_ = Opening::Done;
    changed_.notify_all();
    return true;
}

void PlaybackSession::feedLoop(std::unique_lock<std::mutex>& lock)
{
    while (!quit_) {
        if (seekTarget_)
            makeSeek(lock);
        else if (output_ && output_->lost())
            replaceLostOutput(lock);
        else if (mode_ == Mode::Playing && !output_ && Clock::now() >= outputRetryAt_)
            openOutput(lock);
        else if (mode_ == Mode::Playing && output_ && output_->untilDrained() == Clock::duration::zero())
            finishPlayback(lock);
        else if (!decodeChunkOutsideLock(lock))
            waitForWork(lock);
    }
}

std::size_t PlaybackSession::decode(std::size_t frames)
{
    std::size_t got = 0;
    try {
        got = decoder_->read(decoded_.data(), frames);
    } catch (const std::exception& failure) {
        breakOff(failure);  // and what this read got is not played: it may be of the file as it is now
    }
    if (got < frames)
        stream_->endOfStream.store(true);
    return got;
}

void PlaybackSession::breakOff(const std::exception& failure)
{
    const auto* text = dynamic_cast<const DeviceError*>(&failure);
    streamFailure_ = text ? std::string(text->what()) : ErrorText::damaged(path_);
    decoder_.reset();
    stream_->endOfStream.store(true);
}

void PlaybackSession::reopenDecoder()
{
    auto decoder = openDecoder(path_);
    // The stream and its outputs are made for the format, and the owner reads canSeek_ freely.
    if (decoder->format() != format_ || decoder->canSeek() != canSeek_)
        throw DeviceError(ErrorText::changedSinceOpened(path_));
    decoder_ = std::move(decoder);
    streamFailure_.reset();
}

bool PlaybackSession::decodeChunk()
{
    const auto channels = static_cast<std::size_t>(format_.channels);
    const auto frames = std::min(stream_->ring.writable() / channels, decodeChunkFrames);
    if (frames == 0 || stream_->endOfStream.load())
        return false;
    stream_->refillRequested.store(false);
    const auto got = decode(frames);
    stream_->ring.write({decoded_.data(), got * channels});
    return true;
}

bool PlaybackSession::decodeChunkOutsideLock(std::unique_lock<std::mutex>& lock)
{
    // A seek asked for meanwhile finds this chunk in the ring and drops it with the rest.
    lock.unlock();
    const bool decoded = decodeChunk();
    lock.lock();
    return decoded;
}

void PlaybackSession::makeSeek(std::unique_lock<std::mutex>& lock)
{
    const auto target = *seekTarget_;
    const auto channels = static_cast<std::size_t>(format_.channels);
    const auto primeFrames = std::min(primeChunks * decodeChunkFrames, stream_->ring.capacity() / channels);
    lock.unlock();
    stream_->endOfStream.store(false);
    std::size_t got = 0;
    try {
        if (!decoder_)
            reopenDecoder();
        decoder_->seek(target);
        got = decode(primeFrames);
    } catch (const std::exception& failure) {
        breakOff(failure);  // a seek the file cannot make ends playback where it was asked for
    }
    lock.lock();
    if (decoder_)
        length_ = decoder_->lengthFrames();  // a file opened again may have another length
    if (seekTarget_ != target)
        return;  // asked for another place meanwhile: that one comes next
    const auto refill = [&] {
        stream_->ring.reset();
        stream_->ring.write({decoded_.data(), got * channels});
        stream_->ringStartFrame.store(target);
        stream_->playedFrames.store(target);
        stream_->refillRequested.store(false);
        stream_->seekPending.store(false);
        return target;
    };
    if (output_)
        output_->jump(refill);
    else
        refill();
    seekTarget_.reset();
}

void PlaybackSession::replaceLostOutput(std::unique_lock<std::mutex>& lock)
{
    dropOutsideLock(lock, std::move(output_));
    if (mode_ != Mode::Playing || quit_)
        return;
    if (!outputWanted_)
        outputWanted_ = OutputWanted{Mode::Paused, Clock::now() + soundServerGrace, true};
    openOutput(lock);
}

// While playing without an output: opens one, without the lock. Where the sound server does not give one, the
// session tries again until the grace period has passed, which covers a server's restart or the swap to
// another; past it, or where anything else stops the output, playback stops and the user is told.
void PlaybackSession::openOutput(std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    std::unique_ptr<LiveOutput> output;
    std::optional<std::string> failure;  // what no retry mends
    std::optional<std::string> refusal;
    try {
        output = translatingExhaustion(
            path_, [&] { return std::make_unique<LiveOutput>(*backend_, *stream_, streamName()); });
    } catch (const SoundServerSilent&) {
        // The server may be frozen or restarting: tried again below.
    } catch (const OutputUnavailable& error) {
        refusal = error.what();  // tried again too: a sink may yet appear, a server come up
    } catch (const DeviceError& error) {
        failure = error.what();
    }
    lock.lock();
    if (outputWanted_)
        outputWanted_->refusal = refusal;
    if (output && !quit_ && mode_ == Mode::Playing && !output_) {
        output_ = std::move(output);
        try {
            // An output's own thread may not be had under a tight process limit.
            translatingExhaustion(path_, [&] { output_->start(); });
            output_->setAudible(true);
            outputWanted_.reset();
            return;
        } catch (const DeviceError& error) {
            failure = error.what();
            output = std::move(output_);
        }
    }
    if (!output_ && outputWanted_ && mode_ == Mode::Playing && !quit_ &&
        (failure || Clock::now() >= outputWanted_->deadline))
        giveUpOnOutputLocked(failure);
    outputRetryAt_ = Clock::now() + outputRetry;
    dropOutsideLock(lock, std::move(output));
}

void PlaybackSession::giveUpOnOutputLocked(const std::optional<std::string>& failure)
{
    const auto seconds = static_cast<int>(soundServerGrace.count());
    // A server that answered says why there is no output better than the time waited does; a lost one is gone.
    std::string text;
    if (failure)
        text = *failure;
    else if (outputWanted_->lost)
        text = ErrorText::noAudioOutput(ErrorText::soundServerGone(seconds));
    else if (outputWanted_->refusal)
        text = *outputWanted_->refusal;
    else
        text = ErrorText::noAudioOutput(ErrorText::soundServerSilent(seconds));
    mode_ = outputWanted_->fallback;
    outputWanted_.reset();
    // Under the lock, so that no call comes after close().
    if (handlers_.onFailure)
        handlers_.onFailure(text);
}

void PlaybackSession::finishPlayback(std::unique_lock<std::mutex>& lock)
{
    length_ = output_->heardPosition();  // a stream that broke off early is as long as what was played
    mode_ = Mode::Stopped;
    // Under the lock, so that no call comes after close(); the handlers must not call back into the device.
    if (streamFailure_) {
        if (handlers_.onFailure)
            handlers_.onFailure(*streamFailure_);
    } else if (handlers_.onComplete) {
        handlers_.onComplete();
    }
    dropOutsideLock(lock, std::move(output_));  // it has played its tail: closing cuts nothing
}

void PlaybackSession::waitForWork(std::unique_lock<std::mutex>& lock)
{
    auto wakeAt = Clock::time_point::max();
    if (mode_ == Mode::Playing && !output_) {
        wakeAt = outputRetryAt_;
    } else if (mode_ == Mode::Playing && output_) {
        // Once the end is rendered: when the listener will have heard it.
        if (const auto left = output_->untilDrained(); left != Clock::duration::max())
            wakeAt = Clock::now() + std::max<Clock::duration>(left, drainPoll);
    } else if (mode_ != Mode::Playing && output_) {
        if (Clock::now() < idleOutputDeadline_)
            wakeAt = idleOutputDeadline_;
        else if (output_->quiet())
            return dropOutsideLock(lock, std::move(output_));
        // else render posts once the output has gone quiet
    }
    lock.unlock();
    if (wakeAt == Clock::time_point::max())
        feederWakeup_.wait();
    else
        feederWakeup_.waitUntil(wakeAt);
    lock.lock();
}

std::string PlaybackSession::streamName() const { return std::string(ErrorText::fileName(path_)); }

void PlaybackSession::dropOutsideLock(std::unique_lock<std::mutex>& lock, std::unique_ptr<LiveOutput> output)
{
    if (!output)
        return;
    // What position() reads from the moment output_ is gone, while the output closes.
    stream_->playedFrames.store(output->heardPosition());
    lock.unlock();
    output.reset();
    lock.lock();
}

}  // namespace mci
