#include "PulseOutput.h"

#include "DeviceError.h"
#include "ErrorCodeText.h"
#include "ErrorText.h"
#include "Speakers.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace mci {
namespace {

using Clock = std::chrono::steady_clock;

// What the server holds of each stream: it asks for more once 200 ms of it has played (see below), and it is no
// longer than the ring keeps for rewriting it.
constexpr pa_usec_t heldUsec = 500 * PA_USEC_PER_MSEC;
// What the server's sink renders ahead of the listener, which a rewrite can no longer reach, so that a pause, a
// seek or a close is heard that much later; the shorter, the more often the server wakes. The server asks for
// it as the stream's buffer less two of its requests, so the requests' size sets it. At a null sink, the
// server's CPU per minute of playback: 460 ms (the default requests) 0.08 s, 200 ms 0.13, 100 ms 0.22, 50 ms 0.31,
// 20 ms 0.49; mpg123, which has its sink at 105 ms, 0.19-0.28.
constexpr pa_usec_t sinkLatencyUsec = 100 * PA_USEC_PER_MSEC;
// How far beyond what the server's sink has taken a rewrite begins: the request's trip there, and what the sink
// takes meanwhile. PipeWire's service takes further ahead of its last report than PulseAudio does: with 4 ms, a
// pause's fade began up to 2 ms (86 frames) past where the output put it in 5 of 8 runs, so the resume played
// those frames twice; with 8 ms, in none of 28, idle and with every core busy. 10 ms is twice the largest lead seen.
constexpr pa_usec_t rewriteMarginUsec = 4 * PA_USEC_PER_MSEC;
constexpr pa_usec_t pipeWireRewriteMarginUsec = 10 * PA_USEC_PER_MSEC;
// What a server's graph may still hold beyond the sink latency it reports once a stream has run dry: PipeWire
// reports none, and plays a cycle more (10 ms measured at its null sink). And how late a busy machine's sink may
// play its last block: PulseAudio takes back what its sink holds of a stream that closes, so closing early cuts
// the file's end (by up to 6 ms with every core busy and 25 ms here).
constexpr std::chrono::milliseconds playOutAllowance{75};
// How soon the output asks its source again after the source had less than the server asked for (the feeder is
// behind: a file that starts with only its first chunks decoded, or reads slowly). The server asks again only
// once a request's worth (200 ms) has played, and by then the stream may have run dry: at the start of a file it
// may hold no more than the two chunks decoded at the open (186 ms at 44.1 kHz); the server then plays silence
// until the request is answered, and its rewind over that silence reaches only as far as its sink has not played
// yet (with every core busy, a splice or a gap was heard). The source pads what the server holds to a tenth of a
// second, so this comes well within it.
constexpr pa_usec_t shortRenderRetryUsec = 20 * PA_USEC_PER_MSEC;

// The largest of the values added within the last one to two seconds.
class RecentLargest {
public:
    void add(pa_usec_t value, Clock::time_point now)
    {
        age(now);
        current_ = std::max(current_, value);
    }
    pa_usec_t largest(Clock::time_point now)
    {
        age(now);
        return std::max(current_, previous_);
    }

private:
    static constexpr std::chrono::seconds span{1};
    void age(Clock::time_point now)
    {
        if (now - since_ < span)
            return;
        previous_ = now - since_ < 2 * span ? current_ : 0;
        current_ = 0;
        since_ = now;
    }
    Clock::time_point since_{};
    pa_usec_t current_ = 0;
    pa_usec_t previous_ = 0;
};

pa_proplist* programProperties()
{
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, StreamIdentity::applicationName);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, StreamIdentity::iconName);
    return properties;
}

// Why the context failed, as the user is told.
OutputUnavailable contextFailure(pa_context* context)
{
    const int code = pa_context_errno(context);
    return OutputUnavailable(ErrorText::noSoundServer(ErrorText::soundServerError(code, pa_strerror(code))));
}

}  // namespace

// The event loop's lock, held for a scope.
struct PulseBackend::Locked {
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    pa_threaded_mainloop* loop_;
};

class PulseBackend::Stream final : public AudioOutput {
public:
    Stream(std::shared_ptr<PulseBackend> backend, AudioFormat format, const std::string& mediaName,
           OutputSource& source)
        : AudioOutput(format),
          backend_(std::move(backend)),
          source_(source),
          frameBytes_(sizeof(float) * static_cast<std::size_t>(format.channels))
    {
        const auto spec = sampleSpec();
        const auto map = channelMap();
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, mediaName.c_str());
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, StreamIdentity::role);
        stream_ = pa_stream_new_with_proplist(backend_->context_, mediaName.c_str(), &spec, &map, properties);
        pa_proplist_free(properties);
        if (!stream_)
            throw contextFailure(backend_->context_);
        try {
            connect();
        } catch (...) {
            release();
            throw;
        }
    }

    ~Stream() override { release(); }

    void start() override
    {
        Locked locked(backend_->loop_);
        started_ = true;
        fill(pa_stream_writable_size(stream_));
        updateTiming();
    }

    void lock() override { pa_threaded_mainloop_lock(backend_->loop_); }
    void unlock() override { pa_threaded_mainloop_unlock(backend_->loop_); }

    std::int64_t renderedFrames() const override { return rendered_; }

    std::int64_t heardFrames() const override
    {
        heard_ = std::min(std::max(heard_, serverHeardFrames()), rendered_);
        return heard_;
    }

    std::int64_t earliestRewrite() const override
    {
        // The server drops whatever is written before what its sink has taken, and plays what the sink took: from
        // the server's read index on. The sink takes in blocks, so that index runs ahead of what is heard by
        // anything from nothing to the sink's latency; a report tells one moment of it, the largest of late
        // bounds it. PipeWire reports no latency, and its read index alone tells.
        const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
        if (!timing)
            return std::min(rendered_, heardFrames() + framesIn(rewriteMargin()));
        noteSinkLatency(timing);
        const auto taken = static_cast<std::int64_t>(timing->read_index) / static_cast<std::int64_t>(frameBytes_) +
                           (timing->playing ? framesIn(pa_timeval_age(&timing->timestamp)) : 0);
        const auto latest = std::max(heardFrames() + framesIn(sinkLatency_.largest(Clock::now())), taken);
        return std::min(rendered_, latest + framesIn(rewriteMargin()));
    }

    void rewriteFrom(std::int64_t frame) override
    {
        const auto replaced = rendered_ - frame;
        seekBytes_ -= replaced * static_cast<std::int64_t>(frameBytes_);
        rendered_ = frame;
        if (!started_)
            return;
        // Everything replaced, at once: the server plays on from the old frames until the new ones reach it.
        fill(std::max(pa_stream_writable_size(stream_), static_cast<std::size_t>(replaced) * frameBytes_));
        // Plays at once, even where the server had run dry and waits to fill its buffer again.
        if (pa_operation* operation = pa_stream_trigger(stream_, nullptr, nullptr))
            pa_operation_unref(operation);
        updateTiming();
    }

private:
    // With the loop locked.
    void connect()
    {
        pa_stream_set_state_callback(stream_, &Stream::onState, this);
        pa_stream_set_write_callback(stream_, &Stream::onWrite, this);
        pa_stream_set_underflow_callback(stream_, &Stream::onRanDry, this);
        pa_stream_set_started_callback(stream_, &Stream::onStarted, this);
        pa_stream_set_latency_update_callback(stream_, &Stream::onTiming, this);
        pa_buffer_attr buffer{};
        buffer.maxlength = std::uint32_t(-1);
        const auto spec = sampleSpec();
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(heldUsec, &spec));
        buffer.prebuf = std::uint32_t(-1);
        buffer.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes((heldUsec - sinkLatencyUsec) / 2, &spec));
        buffer.fragsize = std::uint32_t(-1);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
        if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0)
            throw contextFailure(backend_->context_);
        const bool answered = backend_->waitLocked(
            [&] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; }, streamTimeout);
        if (!answered)
            throw SoundServerSilent(int(streamTimeout.count()));
        if (pa_stream_get_state(stream_) != PA_STREAM_READY)
            throw contextFailure(backend_->context_);
    }

    // What the server's clock says has been played. Once the stream has run dry (the end of a file, or silence
    // after a pause) its clock stops where the sink took the last frames, while the sink still plays them: they
    // count as heard once the sink's latency, the largest the server has reported of late, has passed.
    std::int64_t serverHeardFrames() const
    {
        if (playedOutAt_ && Clock::now() >= *playedOutAt_)
            return rendered_;
        pa_usec_t usec = 0;
        return pa_stream_get_time(stream_, &usec) == 0 ? framesIn(usec) : 0;
    }

    pa_usec_t rewriteMargin() const
    {
        return backend_->servedByPipeWire() ? pipeWireRewriteMarginUsec : rewriteMarginUsec;
    }

    std::int64_t framesIn(pa_usec_t usec) const
    {
        return static_cast<std::int64_t>(usec * std::uint64_t(format().sampleRate) / PA_USEC_PER_SEC);
    }

    // Where the sink puts each channel.
    pa_channel_map channelMap() const
    {
        static constexpr pa_channel_position_t positions[] = {
            PA_CHANNEL_POSITION_MONO,         PA_CHANNEL_POSITION_FRONT_LEFT,  PA_CHANNEL_POSITION_FRONT_RIGHT,
            PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE,         PA_CHANNEL_POSITION_REAR_LEFT,
            PA_CHANNEL_POSITION_REAR_RIGHT,   PA_CHANNEL_POSITION_REAR_CENTER, PA_CHANNEL_POSITION_SIDE_LEFT,
            PA_CHANNEL_POSITION_SIDE_RIGHT};
        pa_channel_map map{};
        for (const Speaker speaker : speakersFor(format().channels))
            map.map[map.channels++] = positions[static_cast<std::size_t>(speaker)];
        return map;
    }

    pa_sample_spec sampleSpec() const
    {
        return {PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(format().sampleRate),
                static_cast<std::uint8_t>(format().channels)};
    }

    void release()
    {
        Locked locked(backend_->loop_);
        if (retry_) {
            pa_threaded_mainloop_get_api(backend_->loop_)->time_free(retry_);
            retry_ = nullptr;
        }
        for (pa_operation* operation : pending_) {
            pa_operation_cancel(operation);
            pa_operation_unref(operation);
        }
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_set_write_callback(stream_, nullptr, nullptr);
            pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
            pa_stream_set_started_callback(stream_, nullptr, nullptr);
            pa_stream_set_latency_update_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
    }

    // With the loop locked: renders up to `bytes` and writes it, where the last rewrite asked.
    void fill(std::size_t bytes)
    {
        if (bytes == std::size_t(-1))
            return;  // the stream has failed
        while (bytes >= frameBytes_) {
            void* data = nullptr;
            std::size_t room = bytes;
            if (pa_stream_begin_write(stream_, &data, &room) < 0 || !data)
                return;
            room -= room % frameBytes_;
            const auto samples = source_.render({static_cast<float*>(data), room / sizeof(float)});
            if (samples == 0) {
                pa_stream_cancel_write(stream_);
                if (rendered_ > 0) {
                    drain();
                    retryLater();
                }
                return;
            }
            const auto written = samples * sizeof(float);
            if (pa_stream_write(stream_, data, written, nullptr, seekBytes_, PA_SEEK_RELATIVE) < 0)
                return;
            seekBytes_ = 0;
            rendered_ += static_cast<std::int64_t>(written / frameBytes_);
            dry_ = false;
            playedOutAt_.reset();
            bytes -= std::min(bytes, written);
            if (written < room) {
                retryLater();  // the source has no more for now
                return;
            }
        }
    }

    // Asks the source again shortly, as long as the server has not run dry: until then what it holds keeps
    // going down while nothing else may ask before it is gone.
    void retryLater()
    {
        if (retry_)
            return;
        retry_ = pa_context_rttime_new(backend_->context_, pa_rtclock_now() + shortRenderRetryUsec, &Stream::onRetry,
                                       this);
    }

    static void onRetry(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self)
    {
        auto* output = static_cast<Stream*>(self);
        api->time_free(event);
        output->retry_ = nullptr;
        if (output->started_ && !output->dry_)
            output->fill(pa_stream_writable_size(output->stream_));
    }

    // The server's clock as of now, and not only as of its last regular report: what is heard is read from it,
    // and it must not still say stopped once the stream plays again, or playing once it has run dry.
    void updateTiming()
    {
        if (pa_operation* operation = pa_stream_update_timing_info(stream_, nullptr, nullptr))
            pa_operation_unref(operation);
    }

    // The source has nothing more for now: the server plays out what it holds, to the last frame. PipeWire holds
    // back a last part of a cycle until told so.
    void drain()
    {
        if (draining_)
            return;
        draining_ = true;
        keep(pa_stream_drain(stream_, &Stream::onDrained, this));
    }

    static void onDrained(pa_stream* stream, int success, void* self)
    {
        auto* output = static_cast<Stream*>(self);
        output->draining_ = false;
        if (success)
            onRanDry(stream, self);
    }

    // Operations whose callbacks reach this output: cancelled at its close, since the server may still answer
    // them after the stream is gone. The done ones are let go as new ones start.
    void keep(pa_operation* operation)
    {
        if (!operation)
            return;
        std::erase_if(pending_, [](pa_operation* pending) {
            if (pa_operation_get_state(pending) == PA_OPERATION_RUNNING)
                return false;
            pa_operation_unref(pending);
            return true;
        });
        pending_.push_back(operation);
    }

    void noteSinkLatency(const pa_timing_info* timing) const { sinkLatency_.add(timing->sink_usec, Clock::now()); }

    static void onTiming(pa_stream* stream, void* self)
    {
        if (const pa_timing_info* timing = pa_stream_get_timing_info(stream))
            static_cast<Stream*>(self)->noteSinkLatency(timing);
    }

    static void onStarted(pa_stream*, void* self) { static_cast<Stream*>(self)->updateTiming(); }

    static void onRanDry(pa_stream* stream, void* self)
    {
        auto* output = static_cast<Stream*>(self);
        output->dry_ = true;
        output->keep(pa_stream_update_timing_info(stream, &Stream::onDryTiming, self));
    }

    static void onDryTiming(pa_stream* stream, int success, void* self)
    {
        auto* output = static_cast<Stream*>(self);
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (!output->dry_ || !success || !timing)
            return;
        // The largest latency of late, not this report's alone: on a busy machine one report can tell a few
        // milliseconds less than the sink still holds, and closing the stream then would cut the file's end.
        output->noteSinkLatency(timing);
        const auto now = Clock::now();
        output->playedOutAt_ =
            now + std::chrono::microseconds(output->sinkLatency_.largest(now)) + playOutAllowance;
    }

    static void onWrite(pa_stream*, std::size_t bytes, void* self)
    {
        auto* stream = static_cast<Stream*>(self);
        if (stream->started_)
            stream->fill(bytes);
    }

    static void onState(pa_stream* stream, void* self)
    {
        auto* output = static_cast<Stream*>(self);
        const auto state = pa_stream_get_state(stream);
        if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !output->lost_) {
            output->lost_ = true;
            output->source_.outputLost();
        }
        pa_threaded_mainloop_signal(output->backend_->loop_, 0);
    }

    const std::shared_ptr<PulseBackend> backend_;  // the loop and the connection outlive the stream
    OutputSource& source_;
    const std::size_t frameBytes_;

    // With the loop locked.
    pa_stream* stream_ = nullptr;
    bool started_ = false;
    bool lost_ = false;
    std::int64_t rendered_ = 0;
    mutable std::int64_t heard_ = 0;
    std::int64_t seekBytes_ = 0;  // where the next write goes, from the server's write index
    std::vector<pa_operation*> pending_;
    pa_time_event* retry_ = nullptr;  // the source is asked again then
    bool draining_ = false;
    bool dry_ = false;  // the server has taken all it had, and nothing came since
    std::optional<Clock::time_point> playedOutAt_;  // and by then the listener has heard it
    mutable RecentLargest sinkLatency_;              // as the server's reports told it
};

PulseBackend::PulseBackend() : loop_(pa_threaded_mainloop_new())
{
    if (!loop_)
        throw std::bad_alloc();
}

std::shared_ptr<PulseBackend> PulseBackend::connect()
{
    std::shared_ptr<PulseBackend> backend(new PulseBackend());
    pa_threaded_mainloop_set_name(backend->loop_, "tembrolo-sound");
    if (pa_threaded_mainloop_start(backend->loop_) < 0)
        throw OutputUnavailable(ErrorText::noSoundServer("pa_threaded_mainloop_start"));
    Locked locked(backend->loop_);
    backend->connectLocked();
    return backend;
}

PulseBackend::~PulseBackend()
{
    {
        Locked locked(loop_);
        dropContextLocked();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

std::unique_ptr<AudioOutput> PulseBackend::open(AudioFormat format, const std::string& mediaName, OutputSource& source)
{
    Locked locked(loop_);
    if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY)
        connectLocked();
    return std::make_unique<Stream>(shared_from_this(), format, mediaName, source);
}

void PulseBackend::connectLocked()
{
    dropContextLocked();
    pa_proplist* properties = programProperties();
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), StreamIdentity::applicationName,
                                            properties);
    pa_proplist_free(properties);
    if (!context_)
        throw std::bad_alloc();
    pa_context_set_state_callback(
        context_, [](pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); },
        loop_);
    // Never starts a server of its own: the desktop's is the one to play through.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        throw contextFailure(context_);
    const bool answered = waitLocked(
        [&] {
            const auto state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        connectTimeout);
    if (!answered)
        throw SoundServerSilent(int(connectTimeout.count()));
    if (pa_context_get_state(context_) != PA_CONTEXT_READY)
        throw contextFailure(context_);
    readServerName();
}

void PulseBackend::readServerName()
{
    struct Answer {
        pa_threaded_mainloop* loop;
        std::string name;
        bool done = false;
    } answer{loop_, {}};
    pa_operation* operation = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* self) {
            auto* answer = static_cast<Answer*>(self);
            if (info && info->server_name)
                answer->name = info->server_name;
            answer->done = true;
            pa_threaded_mainloop_signal(answer->loop, 0);
        },
        &answer);
    if (!operation)
        throw contextFailure(context_);
    const bool answered = waitLocked([&] { return answer.done; }, connectTimeout);
    pa_operation_cancel(operation);  // the answer may never come: it must not reach `answer` once it is gone
    pa_operation_unref(operation);
    if (!answered)
        throw SoundServerSilent(int(connectTimeout.count()));
    servedByPipeWire_ = answer.name.find("PipeWire") != std::string::npos;
}

void PulseBackend::dropContextLocked()
{
    if (!context_)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

template <typename Done>
bool PulseBackend::waitLocked(Done&& done, std::chrono::milliseconds timeout)
{
    struct Alarm {
        pa_threaded_mainloop* loop;
        bool rang = false;
    } alarm{loop_};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), static_cast<pa_usec_t>(timeout.count()) * PA_USEC_PER_MSEC);
    pa_time_event* event = api->time_new(
        api, &at,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            auto* alarm = static_cast<Alarm*>(self);
            alarm->rang = true;
            pa_threaded_mainloop_signal(alarm->loop, 0);
        },
        &alarm);
    while (!done() && !alarm.rang)
        pa_threaded_mainloop_wait(loop_);
    api->time_free(event);
    return done();
}

}  // namespace mci
