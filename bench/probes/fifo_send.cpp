// Writes one line into a FIFO in a single write, and prints the monotonic time of the write: a client for
// mpg123's remote mode.
//   fifo_send FIFO LINE
#include "MonotonicClock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FIFO LINE\n", argv[0]);
        return 2;
    }
    const int fd = open(argv[1], O_WRONLY);
    if (fd < 0) {
        std::fprintf(stderr, "fifo_send: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const std::string line = std::string(argv[2]) + "\n";
    const long long sentAt = probes::monotonicNs();
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::fprintf(stderr, "fifo_send: cannot write to %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    close(fd);
    std::printf("%lld\n", sentAt);
    return 0;
}
