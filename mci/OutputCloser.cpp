#include "OutputCloser.h"

namespace mci {

OutputCloser::OutputCloser() : thread_(&OutputCloser::run, this) {}

OutputCloser::~OutputCloser()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    pending_.notify_one();
    thread_.join();
}

void OutputCloser::close(SDL_AudioDeviceID device)
{
    {
        std::lock_guard lock(mutex_);
        devices_.push_back(device);
    }
    pending_.notify_one();
}

void OutputCloser::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        pending_.wait(lock, [this] { return quit_ || !devices_.empty(); });
        if (devices_.empty())
            return;  // quitting, and nothing left open
        const auto device = devices_.front();
        devices_.pop_front();
        lock.unlock();
        SDL_CloseAudioDevice(device);
        lock.lock();
    }
}

}  // namespace mci
