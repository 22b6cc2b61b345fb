#include "OutputCloser.h"

#include "DeviceError.h"
#include "ErrorText.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace mci {
namespace {

constexpr std::size_t closingThreads = 4;  // closes run side by side, each taking its drain time
constexpr std::size_t mostClosing = 12;    // leaves room for the output in use and the next one

// SDL counts the users of a subsystem without a lock; the last closing thread may take it down while the owner's
// thread brings it up for another device.
std::mutex subsystemMutex;

}  // namespace

// Outside the anonymous namespace: the leak suppressions name its constructor, and the sanitizers' symbolizer
// gives a function of internal linkage only its short name.
class AudioSubsystem {
public:
    AudioSubsystem()
    {
        std::lock_guard lock(subsystemMutex);
        // The signals are the program's: else SDL turns SIGTERM into an SDL_QUIT event that nothing reads.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The desktop's sound servers only (an SDL_AUDIODRIVER of the environment still wins): falling back to
        // ALSA would fight the server for the device, and its failure would be what the user is told.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire");
        // How the desktop's mixer names the stream (SDL passes the role to PipeWire only).
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Tembrolo");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "music");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw OutputUnavailable(ErrorText::noSoundServer(SDL_GetError()));
    }
    ~AudioSubsystem()
    {
        std::lock_guard lock(subsystemMutex);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
};

// Owned jointly by the closer and its threads: whichever lets go last takes the subsystem down.
struct OutputCloser::Shared {
    AudioSubsystem audio;  // first: it outlives every close
    std::mutex mutex;
    // Under mutex:
    std::condition_variable pending;
    std::condition_variable changed;  // a close finished or a thread ended
    std::deque<SDL_AudioDeviceID> devices;
    std::size_t closing = 0;  // queued or being closed
    std::size_t running = 0;  // threads not yet ended
    bool quit = false;
};

OutputCloser::OutputCloser() : shared_(std::make_shared<Shared>())
{
    // Detached: a thread stuck in a hung sound server must not hold up the owner's end.
    for (std::size_t i = 0; i < closingThreads; ++i) {
        {
            std::lock_guard lock(shared_->mutex);
            ++shared_->running;
        }
        try {
            std::thread(&OutputCloser::run, shared_).detach();
        } catch (const std::system_error&) {
            std::lock_guard lock(shared_->mutex);
            --shared_->running;
            if (i == 0)
                throw;
            break;  // fewer threads close as well, only more slowly
        }
    }
}

OutputCloser::~OutputCloser()
{
    std::unique_lock lock(shared_->mutex);
    shared_->quit = true;
    shared_->pending.notify_all();
    shared_->changed.wait_for(lock, shutdownWait, [this] { return shared_->running == 0; });
}

void OutputCloser::close(SDL_AudioDeviceID device)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->devices.push_back(device);
        ++shared_->closing;
    }
    shared_->pending.notify_one();
}

void OutputCloser::waitForRoom()
{
    std::unique_lock lock(shared_->mutex);
    if (!shared_->changed.wait_for(lock, roomWait, [this] { return shared_->closing < mostClosing; }))
        throw OutputUnavailable(ErrorText::noAudioOutput(ErrorText::outputsStillClosing()));
}

void OutputCloser::run(std::shared_ptr<Shared> shared)
{
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->pending.wait(lock, [&] { return shared->quit || !shared->devices.empty(); });
        if (shared->devices.empty())
            break;  // quitting, and nothing left open
        const auto device = shared->devices.front();
        shared->devices.pop_front();
        lock.unlock();
        SDL_CloseAudioDevice(device);
        lock.lock();
        --shared->closing;
        shared->changed.notify_all();
    }
    --shared->running;
    shared->changed.notify_all();
}

}  // namespace mci
