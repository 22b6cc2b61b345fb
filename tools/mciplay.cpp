// Plays one audio file through the media device, without a window: for diagnosis and the benchmarks.
//   mciplay [--for SECONDS] [--into FOLDER [--pace TIMES] | --pipewire] FILE
// Prints how long the open took, then plays to the end (or for SECONDS) and exits 0; a device error, also one that
// stops playback short of the end, exits 1.
// --into plays into files in FOLDER instead of through the sound server, at TIMES real time (50); --pipewire plays
// through the PipeWire daemon as its own client rather than through a PulseAudio server.
#include "mci/Device.h"
#include "mci/DeviceError.h"
#include "mci/FileOutput.h"
#include "mci/PipeWireOutput.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

int main(int argc, char** argv)
{
    double seconds = -1;
    std::string folder;
    mci::FileBackend::Pace pace;
    bool pipeWire = false;
    int arg = 1;
    for (; arg + 1 < argc; arg += 2) {
        const std::string option = argv[arg];
        if (option == "--pipewire") {
            pipeWire = true;
            --arg;
        } else if (option == "--for")
            seconds = std::atof(argv[arg + 1]);
        else if (option == "--into")
            folder = argv[arg + 1];
        else if (option == "--pace")
            pace.timesRealTime = std::max(1, std::atoi(argv[arg + 1]));
        else
            break;
    }
    if (arg != argc - 1) {
        std::fprintf(stderr, "usage: %s [--for SECONDS] [--into FOLDER [--pace TIMES] | --pipewire] FILE\n", argv[0]);
        return 2;
    }
    if (pipeWire)
        mci::Device::useOutputs([] { return mci::PipeWireBackend::connect(); });
    if (!folder.empty()) {
        auto files = std::make_shared<mci::FileBackend>(folder, pace);
        mci::Device::useOutputs([files] { return files; });
    }

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::string failure;
    mci::Device device;
    device.setCompletionHandler([&] {
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    });
    device.setFailureHandler([&](const std::string& text) {
        std::lock_guard lock(mutex);
        failure = text;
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
    if (failure.empty())
        return 0;
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
}
