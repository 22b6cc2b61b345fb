#pragma once

#include <SDL_audio.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace mci {

// Closes SDL outputs off the caller's thread. SDL_CloseAudioDevice joins SDL's audio thread, which sleeps until
// the sound server asks for more (up to 2 s on an idle null sink) and then lets two buffers drain (185 ms at
// 4096 frames). No command may wait for that. Its threads sleep while there is nothing to close.
class OutputCloser {
public:
    OutputCloser();
    ~OutputCloser();  // closes what is still pending, then joins
    OutputCloser(const OutputCloser&) = delete;
    OutputCloser& operator=(const OutputCloser&) = delete;

    // `device` must be paused already: its callback will not run again.
    void close(SDL_AudioDeviceID device);
    // SDL opens at most 16 outputs at a time: before opening one, waits while too many are still closing.
    // Only a tight loop of opens ever waits here.
    void waitForRoom();

private:
    static constexpr std::size_t mostClosing = 12;  // leaves room for the output in use and the next one

    void run();

    std::mutex mutex_;
    std::condition_variable pending_;
    std::condition_variable closed_;
    std::deque<SDL_AudioDeviceID> devices_;
    std::size_t closing_ = 0;  // queued or being closed
    bool quit_ = false;
    // Closes run side by side, each taking its drain time.
    std::array<std::thread, 4> threads_;
};

}  // namespace mci
