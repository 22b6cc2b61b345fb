// Plays one audio file through the media device, without a window: for diagnosis and the benchmarks.
//   mciplay [--for SECONDS] FILE
// Prints how long the open took, then plays to the end (or for SECONDS) and exits 0; a device error exits 1.
#include "mci/Device.h"
#include "mci/DeviceError.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

int main(int argc, char** argv)
{
    double seconds = -1;
    int arg = 1;
    if (argc == 4 && std::string(argv[1]) == "--for") {
        seconds = std::atof(argv[2]);
        arg = 3;
    }
    if (arg != argc - 1) {
        std::fprintf(stderr, "usage: %s [--for SECONDS] FILE\n", argv[0]);
        return 2;
    }

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    mci::Device device;
    device.setCompletionHandler([&] {
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    try {
        const auto start = std::chrono::steady_clock::now();
        device.open(argv[arg]);
        const auto opened = std::chrono::steady_clock::now();
        std::printf("opened in %.1f ms: %d Hz, %d channels, %lld frames\n",
                    std::chrono::duration<double, std::milli>(opened - start).count(), device.format().sampleRate,
                    device.format().channels, static_cast<long long>(device.length()));
        std::fflush(stdout);
        device.play();
    } catch (const mci::DeviceError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::unique_lock lock(mutex);
    if (seconds >= 0)
        finished.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done; });
    else
        finished.wait(lock, [&] { return done; });
    return 0;
}
