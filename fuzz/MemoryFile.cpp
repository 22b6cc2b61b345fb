/*
 * Gives each fuzz run a real descriptor to hand to a decoder and checks afterwards that its number
 * is no longer open; a failed system call or a descriptor left open ends the process with abort().
 */
#include "MemoryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzz {
namespace {

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "fuzz harness: %s: %s\n", what, std::strerror(errno));
    std::abort();
}

}  // namespace

int memoryFileWith(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    if (fd < 0)
        die("memfd_create");
    for (std::size_t written = 0; written < size;) {
        const ssize_t n = ::write(fd, data + written, size - written);
        // An interrupted write is retried from the same offset; a short one goes on after the
        // bytes it took.
        if (n < 0 && errno != EINTR)
            die("write to the memfd");
        if (n > 0)
            written += static_cast<std::size_t>(n);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0)
        die("lseek on the memfd");
    return fd;
}

void requireClosed(int fd, const char* what)
{
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
        std::fprintf(stderr, "fuzz harness: %s left its file descriptor open\n", what);
        std::abort();
    }
}

}  // namespace fuzz
