#pragma once

#include <time.h>

namespace probes {

// Nanoseconds on CLOCK_MONOTONIC: every probe prints this clock, so bench/compare can subtract their figures.
inline long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace probes
