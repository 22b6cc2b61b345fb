// Writes the monotonic time of the exec to STAMP-FILE, then becomes COMMAND (same process, same PID).
//   exec_stamped STAMP-FILE COMMAND [ARG...]
#include "MonotonicClock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s STAMP-FILE COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    std::FILE* stamp = std::fopen(argv[1], "w");
    if (!stamp) {
        std::fprintf(stderr, "cannot write the stamp file %s: %s\n", argv[1], std::strerror(errno));
        return 2;
    }
    std::fprintf(stamp, "%lld\n", probes::monotonicNs());
    std::fclose(stamp);
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "cannot run %s: %s\n", argv[2], std::strerror(errno));
    return 127;
}
