#include "OutputCloser.h"

namespace mci {

OutputCloser::OutputCloser()
{
    for (auto& thread : threads_)
        thread = std::thread(&OutputCloser::run, this);
}

OutputCloser::~OutputCloser()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    pending_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void OutputCloser::close(SDL_AudioDeviceID device)
{
    {
        std::lock_guard lock(mutex_);
        devices_.push_back(device);
        ++closing_;
    }
    pending_.notify_one();
}

void OutputCloser::waitForRoom()
{
    std::unique_lock lock(mutex_);
    closed_.wait(lock, [this] { return closing_ < mostClosing; });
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
        --closing_;
        closed_.notify_all();
    }
}

}  // namespace mci
