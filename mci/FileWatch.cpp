#include "FileWatch.h"

#include "DeviceError.h"
#include "ErrorText.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace mci {

FileWatch::FileWatch(int fd, const struct stat& opened) : fd_(fd), size_(opened.st_size), modified_(opened.st_mtim) {}

void FileWatch::requireUnchanged(std::string_view path) const
{
    struct stat now {};
    if (::fstat(fd_, &now) != 0)
        throw DeviceError(ErrorText::unreadable(path, errno));
    // The descriptor holds the file it opened (its device and inode never change, even where the name is deleted
    // or given to another file): what changes under it is its length and its content, which the time tells.
    if (now.st_size != size_ || now.st_mtim.tv_sec != modified_.tv_sec || now.st_mtim.tv_nsec != modified_.tv_nsec)
        throw DeviceError(ErrorText::changedWhilePlaying(path));
}

void FileWatch::requireReadable(std::string_view path) const
{
    // The decoders leave the descriptor where their read failed: one byte read again there tells why.
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0)
        throw DeviceError(ErrorText::unreadable(path, errno));
    char byte = 0;
    if (::pread(fd_, &byte, 1, at) < 0)
        throw DeviceError(ErrorText::unreadable(path, errno));
}

}  // namespace mci
