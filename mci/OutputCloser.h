#pragma once

#include <SDL_audio.h>

#include <chrono>
#include <memory>

namespace mci {

// Keeps SDL's audio subsystem up while it lives, and closes SDL outputs off the caller's thread:
// SDL_CloseAudioDevice joins SDL's audio thread, which sleeps until the sound server asks for more (up to 2 s on
// an idle null sink), then lets two buffers drain (185 ms at 4096 frames), and never returns from a sound server
// that has stopped answering. No command may wait for that, nor the end of the program.
//
// Made at the first open, not at start-up: bringing the subsystem up connects to the sound server.
class OutputCloser {
public:
    // Throws DeviceError when there is no audio subsystem, std::system_error when no thread starts.
    OutputCloser();
    // Waits at most shutdownWait for the closes still pending. A close stuck in a hung sound server is left to its
    // thread, which takes the audio subsystem down once it returns, if ever.
    ~OutputCloser();
    OutputCloser(const OutputCloser&) = delete;
    OutputCloser& operator=(const OutputCloser&) = delete;

    // `device` must be paused already: its callback will not run again.
    void close(SDL_AudioDeviceID device);
    // SDL opens at most 16 outputs at a time: before opening one, waits while too many are still closing, at most
    // roomWait. Throws DeviceError when no room comes.
    void waitForRoom();

    static constexpr std::chrono::milliseconds shutdownWait{500};
    static constexpr std::chrono::seconds roomWait{2};

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
};

}  // namespace mci
