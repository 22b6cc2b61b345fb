/*
 * Resident memory of this process in units of 1024 × 1024 bytes; an unreadable statm gives 0.
 */
#pragma once

#include <fstream>
#include <unistd.h>

namespace bench {

inline double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace bench
