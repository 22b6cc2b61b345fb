#pragma once

#include <optional>

namespace vcl {

struct OpenDescriptors {
    long open = 0;   // below the limit: what the process may open next must fit there
    long limit = 0;  // RLIMIT_NOFILE's soft limit
};

// Counted in /proc/self/fd; nullopt where that cannot be read for another reason than a lack of descriptors.
std::optional<OpenDescriptors> countOpenDescriptors();

}  // namespace vcl
