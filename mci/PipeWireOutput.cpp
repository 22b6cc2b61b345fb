#include "PipeWireOutput.h"

#include "DeviceError.h"
#include "ErrorCodeText.h"
#include "ErrorText.h"
#include "RenderedQueue.h"
#include "Speakers.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace mci {
namespace {

using Clock = std::chrono::steady_clock;

// PipeWire's spelling of the stream's role (its PulseAudio service shows it to libpulse's clients as "music").
constexpr const char* pipeWireRole = "Music";
// The cycle each stream asks for: long, so that the daemon wakes rarely; the graph takes no more than its
// largest quantum, which for a desktop's default setup is a little less than this.
constexpr int cycleDivisor = 10;  // a tenth of a second
// What a stream renders ahead of what it hands the graph: what a pause, a seek or a close rewrites at once.
constexpr int queueDivisor = 10;  // a tenth of a second

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// Where the graph puts each channel.
void setPositions(spa_audio_info_raw& info)
{
    static constexpr std::uint32_t positions[] = {
        SPA_AUDIO_CHANNEL_MONO, SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR, SPA_AUDIO_CHANNEL_FC, SPA_AUDIO_CHANNEL_LFE,
        SPA_AUDIO_CHANNEL_RL,   SPA_AUDIO_CHANNEL_RR, SPA_AUDIO_CHANNEL_RC, SPA_AUDIO_CHANNEL_SL, SPA_AUDIO_CHANNEL_SR};
    std::size_t channel = 0;
    for (const Speaker speaker : speakersFor(static_cast<int>(info.channels)))
        info.position[channel++] = positions[static_cast<std::size_t>(speaker)];
}

}  // namespace

// The event loop's lock, held for a scope.
struct PipeWireBackend::Locked {
    explicit Locked(pw_thread_loop* loop) : loop_(loop) { pw_thread_loop_lock(loop_); }
    ~Locked() { pw_thread_loop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    pw_thread_loop* loop_;
};

// A connection to the daemon. Streams keep theirs: a connection made anew after a failure leaves the old one to
// the streams still on it. Made, used and dropped with the loop locked.
struct PipeWireBackend::Connection {
    explicit Connection(pw_thread_loop* loop) : loop(loop) {}
    ~Connection()
    {
        if (core) {
            spa_hook_remove(&listener);
            pw_core_disconnect(core);
        }
        if (context)
            pw_context_destroy(context);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    pw_thread_loop* const loop;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    spa_hook listener{};
    int syncSeq = -1;
    bool synced = false;
    bool failed = false;
    std::string error;
};

class PipeWireBackend::Stream final : public AudioOutput {
public:
    // With the loop locked.
    Stream(std::shared_ptr<PipeWireBackend> backend, std::shared_ptr<Connection> connection, AudioFormat format,
           const std::string& mediaName, OutputSource& source)
        : AudioOutput(format),
          backend_(std::move(backend)),
          connection_(std::move(connection)),
          source_(source),
          channels_(static_cast<std::size_t>(format.channels)),
          queue_(channels_, std::max<std::int64_t>(1, format.sampleRate / queueDivisor))
    {
        const auto latency = std::to_string(std::max(1, format.sampleRate / cycleDivisor)) + "/" +
                             std::to_string(format.sampleRate);
        pw_properties* properties = pw_properties_new(
            PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, pipeWireRole,
            PW_KEY_MEDIA_NAME, mediaName.c_str(), PW_KEY_APP_NAME, StreamIdentity::applicationName,
            PW_KEY_APP_ICON_NAME, StreamIdentity::iconName, PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
        stream_ = pw_stream_new(connection_->core, StreamIdentity::applicationName, properties);
        if (!stream_)
            throw OutputUnavailable(ErrorText::noSoundServer(ErrorText::systemError(errno)));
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
        {
            std::lock_guard held(mutex_);
            started_ = true;
            queue_.topUp(source_);
        }
        Locked locked(backend_->loop_);
        pw_stream_set_active(stream_, true);
    }

    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }

    std::int64_t renderedFrames() const override { return queue_.rendered(); }

    std::int64_t heardFrames() const override
    {
        heard_ = std::min(std::max(heard_, graphHeardFrames()), queue_.rendered());
        return heard_;
    }

    // What the graph has taken plays on whatever comes: the rewrite begins at what it has not.
    std::int64_t earliestRewrite() const override { return queue_.passedOn(); }

    void rewriteFrom(std::int64_t frame) override
    {
        queue_.rewriteFrom(frame);
        if (started_)
            queue_.topUp(source_);
    }

private:
    // With the loop locked.
    void connect()
    {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = &Stream::onState;
            e.process = &Stream::onProcess;
            return e;
        }();
        pw_stream_add_listener(stream_, &streamListener_, &events, this);
        static const pw_core_events coreEvents = [] {
            pw_core_events e{};
            e.version = PW_VERSION_CORE_EVENTS;
            e.error = &Stream::onCoreError;
            return e;
        }();
        pw_core_add_listener(connection_->core, &coreListener_, &coreEvents, this);
        listening_ = true;

        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_F32;
        info.rate = static_cast<std::uint32_t>(format().sampleRate);
        info.channels = static_cast<std::uint32_t>(format().channels);
        setPositions(info);
        std::uint8_t buffer[1024];
        spa_pod_builder builder{};
        spa_pod_builder_init(&builder, buffer, sizeof(buffer));
        const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                        PW_STREAM_FLAG_RT_PROCESS | PW_STREAM_FLAG_INACTIVE);
        if (const int result = pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1); result < 0)
            throw OutputUnavailable(ErrorText::noSoundServer(ErrorText::systemError(result)));
        const bool answered = backend_->waitLocked(
            [&] { return lost_.load() || pw_stream_get_state(stream_, nullptr) != PW_STREAM_STATE_CONNECTING; },
            streamTimeout);
        if (!answered)
            throw SoundServerSilent(int(streamTimeout.count()));
        const char* error = nullptr;
        const auto state = pw_stream_get_state(stream_, &error);
        if (lost_.load() || state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            throw OutputUnavailable(ErrorText::noSoundServer(error ? error : connection_->error));
    }

    // With the loop locked; the realtime thread has left process for good when it returns.
    void release()
    {
        Locked locked(backend_->loop_);
        if (listening_) {
            spa_hook_remove(&streamListener_);
            spa_hook_remove(&coreListener_);
        }
        if (stream_)
            pw_stream_destroy(stream_);
        stream_ = nullptr;
        connection_.reset();
    }

    // What the graph's clock says the listener has heard: all that was handed over, less what still waits in
    // the stream's buffers and its converter and what the graph delays it by, as of the last cycle; since then
    // the graph has played on, up to what it has taken.
    std::int64_t graphHeardFrames() const
    {
        if (!timed_)
            return 0;
        const auto rate = static_cast<std::int64_t>(format().sampleRate);
        const auto delay = time_.rate.denom == 0 ? 0
                                                  : time_.delay * rate * std::int64_t(time_.rate.num) /
                                                        std::int64_t(time_.rate.denom);
        const auto taken = timedDelivered_ - heldBack_ - static_cast<std::int64_t>(time_.queued + time_.buffered);
        const auto sinceCycle = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()) -
                                std::chrono::nanoseconds(time_.now);
        const auto played = std::max<std::int64_t>(0, sinceCycle.count()) * rate / 1'000'000'000;
        return std::min(taken, taken - delay + played);
    }

    // The realtime thread, once a cycle: hands the graph what it asks for, and renders the queue full again.
    void process()
    {
        std::lock_guard held(mutex_);
        if (started_)
            queue_.topUp(source_);
        // Dry, with part of a cycle handed over: the graph holds that part back until the cycle is whole, so
        // silence completes it, and the listener hears the last frames now.
        const bool playOut = queue_.frames() == 0 && heldBack_ > 0;
        if (queue_.frames() == 0 && !playOut) {
            updateTime();
            return;
        }
        pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
        if (!buffer)
            return;
        spa_data& data = buffer->buffer->datas[0];
        const auto frameBytes = channels_ * sizeof(float);
        std::int64_t frames = 0;
        std::int64_t silence = 0;
        if (data.data) {
            auto room = static_cast<std::int64_t>(data.maxsize / frameBytes);
            if (buffer->requested > 0)
                room = std::min(room, static_cast<std::int64_t>(buffer->requested));
            auto* out = static_cast<float*>(data.data);
            if (playOut) {
                silence = room;
                std::fill_n(out, static_cast<std::size_t>(silence) * channels_, 0.0f);
                heldBack_ = 0;
            } else {
                frames = std::min(room, queue_.frames());
                const auto samples = queue_.front(frames);
                std::copy(samples.begin(), samples.end(), out);
                queue_.pop(frames);
                heldBack_ = frames < room ? heldBack_ + frames : 0;
                queue_.topUp(source_);
            }
        }
        data.chunk->offset = 0;
        data.chunk->stride = static_cast<std::int32_t>(frameBytes);
        data.chunk->size = static_cast<std::uint32_t>(static_cast<std::size_t>(frames + silence) * frameBytes);
        buffer->size = static_cast<std::uint64_t>(frames);  // what the clock counts as still queued: frames only
        pw_stream_queue_buffer(stream_, buffer);
        updateTime();
    }

    void updateTime()
    {
        timed_ = pw_stream_get_time_n(stream_, &time_, sizeof(time_)) == 0 && time_.now != 0;
        timedDelivered_ = queue_.passedOn();
    }

    void lose()
    {
        if (!lost_.exchange(true))
            source_.outputLost();
    }

    static void onProcess(void* self) { static_cast<Stream*>(self)->process(); }

    static void onState(void* self, pw_stream_state, pw_stream_state state, const char*)
    {
        auto* output = static_cast<Stream*>(self);
        if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            output->lose();
        pw_thread_loop_signal(output->backend_->loop_, false);
    }

    static void onCoreError(void* self, std::uint32_t id, int, int, const char*)
    {
        auto* output = static_cast<Stream*>(self);
        if (id == PW_ID_CORE)
            output->lose();
        pw_thread_loop_signal(output->backend_->loop_, false);
    }

    const std::shared_ptr<PipeWireBackend> backend_;  // the loop outlives the stream
    std::shared_ptr<Connection> connection_;          // and so does its connection; under the loop's lock
    OutputSource& source_;
    const std::size_t channels_;
    std::atomic<bool> lost_{false};

    // Under the loop's lock.
    pw_stream* stream_ = nullptr;
    spa_hook streamListener_{};
    spa_hook coreListener_{};
    bool listening_ = false;

    // Under mutex_, which the realtime thread takes for a cycle's copy and the owner for a call.
    std::mutex mutex_;
    RenderedQueue queue_;  // rendered, not yet handed to the graph
    bool started_ = false;
    mutable std::int64_t heard_ = 0;
    pw_time time_{};  // the graph's clock as of the last cycle
    bool timed_ = false;
    std::int64_t heldBack_ = 0;  // handed over short of a cycle: the graph waits for the rest
    std::int64_t timedDelivered_ = 0;  // what had been handed over by then
};

PipeWireBackend::PipeWireBackend() : loop_((initialiseOnce(), pw_thread_loop_new("tembrolo-sound", nullptr)))
{
    if (!loop_)
        throw std::bad_alloc();
}

std::shared_ptr<PipeWireBackend> PipeWireBackend::connect()
{
    std::shared_ptr<PipeWireBackend> backend(new PipeWireBackend());
    if (const int result = pw_thread_loop_start(backend->loop_); result < 0)
        throw OutputUnavailable(ErrorText::noSoundServer("pw_thread_loop_start: " + ErrorText::systemError(result)));
    Locked locked(backend->loop_);
    backend->connectLocked();
    return backend;
}

PipeWireBackend::~PipeWireBackend()
{
    {
        Locked locked(loop_);
        dropConnectionLocked();
    }
    pw_thread_loop_stop(loop_);
    pw_thread_loop_destroy(loop_);
}

std::unique_ptr<AudioOutput> PipeWireBackend::open(AudioFormat format, const std::string& mediaName,
                                                   OutputSource& source)
{
    Locked locked(loop_);
    if (!connection_ || connection_->failed || !connection_->synced)
        connectLocked();
    return std::make_unique<Stream>(shared_from_this(), connection_, format, mediaName, source);
}

void PipeWireBackend::connectLocked()
{
    dropConnectionLocked();
    auto connection = std::make_shared<Connection>(loop_);
    connection->context = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    if (!connection->context)
        throw OutputUnavailable(ErrorText::noSoundServer("pw_context_new: " + ErrorText::systemError(errno)));
    pw_properties* properties = pw_properties_new(PW_KEY_APP_NAME, StreamIdentity::applicationName,
                                                  PW_KEY_APP_ICON_NAME, StreamIdentity::iconName, nullptr);
    connection->core = pw_context_connect(connection->context, properties, 0);
    if (!connection->core)
        throw OutputUnavailable(ErrorText::noSoundServer(ErrorText::systemError(errno)));
    static const pw_core_events events = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.done = [](void* self, std::uint32_t id, int seq) {
            auto* connection = static_cast<Connection*>(self);
            if (id == PW_ID_CORE && seq == connection->syncSeq) {
                connection->synced = true;
                pw_thread_loop_signal(connection->loop, false);
            }
        };
        e.error = [](void* self, std::uint32_t id, int, int res, const char* message) {
            auto* connection = static_cast<Connection*>(self);
            if (id != PW_ID_CORE)
                return;
            connection->failed = true;
            connection->error =
                message && *message ? ErrorText::systemError(res, message) : ErrorText::systemError(res);
            pw_thread_loop_signal(connection->loop, false);
        };
        return e;
    }();
    pw_core_add_listener(connection->core, &connection->listener, &events, connection.get());
    // The daemon answers a round trip once it has taken the connection: one that stops answering does not.
    connection->syncSeq = pw_core_sync(connection->core, PW_ID_CORE, 0);
    Connection& made = *connection;
    connection_ = std::move(connection);
    const bool answered = waitLocked([&] { return made.synced || made.failed; }, connectTimeout);
    if (!answered)
        throw SoundServerSilent(int(connectTimeout.count()));
    if (made.failed)
        throw OutputUnavailable(ErrorText::noSoundServer(made.error));
}

void PipeWireBackend::dropConnectionLocked() { connection_.reset(); }

template <typename Done>
bool PipeWireBackend::waitLocked(Done&& done, std::chrono::milliseconds timeout)
{
    timespec deadline{};
    pw_thread_loop_get_time(loop_, &deadline, std::chrono::nanoseconds(timeout).count());
    while (!done()) {
        if (pw_thread_loop_timed_wait_full(loop_, &deadline) == -ETIMEDOUT)
            break;
    }
    return done();
}

}  // namespace mci
