#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

// Median and range: this machine is shared and noisy, so a mean would mislead.
inline void printStats(const char* what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%-32s no measurement\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("%-32s median %8.2f   min %8.2f   max %8.2f   (n=%zu)\n", what, values[values.size() / 2],
                values.front(), values.back(), values.size());
}

}  // namespace bench
