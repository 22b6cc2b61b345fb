// Sends one line to a Unix stream socket and prints the monotonic time of the send, then the first line of the
// answer: a client for mpv's IPC.
//   unix_send SOCKET LINE
#include "MonotonicClock.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOCKET LINE\n", argv[0]);
        return 2;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(argv[1]) >= sizeof address.sun_path) {
        std::fprintf(stderr, "unix_send: the socket path %s is too long\n", argv[1]);
        return 2;
    }
    std::strcpy(address.sun_path, argv[1]);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "unix_send: cannot connect to %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const std::string line = std::string(argv[2]) + "\n";
    const long long sentAt = probes::monotonicNs();
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::fprintf(stderr, "unix_send: cannot write to %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::string answer;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n')
        answer += c;
    close(fd);
    std::printf("%lld\n%s\n", sentAt, answer.c_str());
    return 0;
}
