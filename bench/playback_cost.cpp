// What playback costs: CPU seconds per minute (this process, and the sound server's when PULSE_PID names it),
// wake-ups per second of all this process's threads while playing, paused and stopped, and peak RSS.
//   playback_cost FILE [SECONDS_PER_PHASE]
#include "mci/Device.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Context switches of every thread of this process: each one is a wake-up.
long long contextSwitches()
{
    long long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        std::string key;
        long long value = 0;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                status >> value;
                total += value;
            }
        }
    }
    return total;
}

double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpuSeconds(const char* pid)
{
    std::ifstream stat(std::string("/proc/") + pid + "/stat");
    std::string field;
    double ticks = 0;
    for (int i = 1; stat >> field && i <= 15; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
}

struct Phase {
    double cpu, server, wakeups;
};

template <typename Action>
Phase measure(double seconds, Action&& begin)
{
    const char* serverPid = std::getenv("PULSE_PID");
    begin();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // settle: a paused output closes after ~1 s
    const auto cpu0 = ownCpuSeconds();
    const auto server0 = serverPid ? processCpuSeconds(serverPid) : 0.0;
    const auto switches0 = contextSwitches();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto switches1 = contextSwitches() - 1;  // less this thread's own wake-up from the sleep
    return {(ownCpuSeconds() - cpu0) * 60.0 / seconds,
            serverPid ? (processCpuSeconds(serverPid) - server0) * 60.0 / seconds : -1.0,
            double(switches1 - switches0) / seconds};
}

void print(const char* what, const Phase& phase)
{
    std::printf("%-9s CPU %.3f s/min   sound server %.3f s/min   wake-ups %.1f /s\n", what, phase.cpu,
                phase.server, phase.wakeups);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [SECONDS_PER_PHASE]\n", argv[0]);
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    mci::Device device;
    device.open(argv[1]);
    print("playing", measure(seconds, [&] { device.play(); }));
    print("paused", measure(seconds, [&] { device.pause(); }));
    print("stopped", measure(seconds, [&] { device.stop(); }));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS  %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
