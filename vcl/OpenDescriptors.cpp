/*
 * Takes the soft limit first, then counts the process's descriptors numbered below it.
 */
#include "OpenDescriptors.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <limits>
#include <sys/resource.h>

namespace vcl {

std::optional<OpenDescriptors> countOpenDescriptors()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::nullopt;
    OpenDescriptors descriptors;
    constexpr long most = std::numeric_limits<long>::max();
    // RLIM_INFINITY does not fit a long, so it is clamped.
    descriptors.limit = limit.rlim_cur > rlim_t(most) ? most : long(limit.rlim_cur);
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) {
        if (errno != EMFILE)
            return std::nullopt;
        // EMFILE means that no number below the limit is free.
        descriptors.open = descriptors.limit;
        return descriptors;
    }
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", the listing's own descriptor and any at or above the limit: with
        // limit 256, 300 is not counted.
        if (end != entry->d_name && *end == '\0' && fd != own && fd < descriptors.limit)
            ++descriptors.open;
    }
    closedir(folder);
    return descriptors;
}

}  // namespace vcl
