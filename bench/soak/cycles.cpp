// Open, play, pause, resume, seek, stop and close a file CYCLES times, printing resident memory as it goes.
// Run from the sanitizer build, LeakSanitizer reports at exit whatever the cycles leaked.
//   soak_cycles FILE [CYCLES]      (through null outputs at 200 times real time)
#include "bench/ResidentMemory.h"
#include "bench/soak/NullOutputs.h"
#include "mci/Device.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [CYCLES]\n", argv[0]);
        return 2;
    }
    const int cycles = argc > 2 ? std::atoi(argv[2]) : 10000;
    mci::Device device(bench::nullOutputs());
    double first = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        device.open(argv[1]);
        device.play();
        device.pause();
        device.resume();
        device.seek(device.length() / 2);
        device.stop();
        device.close();
        if (cycle == 100)
            first = bench::residentMegabytes();
        if (cycle % (cycles / 10 > 0 ? cycles / 10 : 1) == 0)
            std::printf("cycle %6d  resident %.1f MB\n", cycle, bench::residentMegabytes());
    }
    std::printf("resident grew by %.1f MB from cycle 100 to %d\n", bench::residentMegabytes() - first, cycles);
    return 0;
}
