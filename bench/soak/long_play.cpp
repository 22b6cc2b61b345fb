// Plays FILE to its end TIMES times over, sampling resident memory every second: memory must stay flat.
//   soak_long_play FILE [TIMES]    (through null outputs at 200 times real time: an hour in 18 s)
#include "bench/ResidentMemory.h"
#include "bench/soak/NullOutputs.h"
#include "mci/Device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [TIMES]\n", argv[0]);
        return 2;
    }
    const int times = argc > 2 ? std::atoi(argv[2]) : 3;
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;
    mci::Device device(bench::nullOutputs());
    device.setCompletionHandler([&] {
        std::lock_guard lock(mutex);
        finished = true;
        finishedSignal.notify_one();
    });
    double lowest = 1e9, highest = 0, played = 0;
    for (int time = 0; time < times; ++time) {
        device.open(argv[1]);
        finished = false;
        device.play();
        std::unique_lock lock(mutex);
        while (!finishedSignal.wait_for(lock, std::chrono::seconds(1), [&] { return finished; })) {
            const auto resident = bench::residentMegabytes();
            lowest = std::min(lowest, resident);
            highest = std::max(highest, resident);
        }
        played += double(device.length()) / device.format().sampleRate;
    }
    std::printf("played %.1f hours: resident %.1f to %.1f MB\n", played / 3600, lowest, highest);
    return 0;
}
