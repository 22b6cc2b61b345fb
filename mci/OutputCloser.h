#pragma once

#include <SDL_audio.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace mci {

// Closes SDL outputs off the caller's thread. SDL_CloseAudioDevice joins SDL's audio thread, which sleeps
// until the sound server asks for more: a buffer period on a sound card, up to 2 s on an idle null sink.
// No command may wait for that. The thread sleeps while there is nothing to close.
class OutputCloser {
public:
    OutputCloser();
    ~OutputCloser();  // closes what is still pending, then joins
    OutputCloser(const OutputCloser&) = delete;
    OutputCloser& operator=(const OutputCloser&) = delete;

    // `device` must be paused already: its callback will not run again.
    void close(SDL_AudioDeviceID device);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable pending_;
    std::deque<SDL_AudioDeviceID> devices_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace mci
