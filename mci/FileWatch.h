#pragma once

#include <ctime>
#include <string_view>
#include <sys/types.h>

struct stat;

namespace mci {

// The file a decoder reads, as it was at open: while it plays, a file that is cut short, grown or rewritten in
// place (its size or modification time changed), or a read that fails, ends playback with the user's text
// instead of playing on as something else.
class FileWatch {
public:
    // `fd` stays the decoder's; `opened` is its fstat at open.
    FileWatch(int fd, const struct stat& opened);

    // Throws DeviceError, naming the file by `path`, where the file behind the descriptor is no longer the one
    // opened.
    void requireUnchanged(std::string_view path) const;
    // After a read that came up short of the stream's length: throws DeviceError with the read's error where
    // the file cannot be read there. A file damaged inside, whose bytes can be read, passes.
    void requireReadable(std::string_view path) const;

private:
    int fd_;
    off_t size_;
    timespec modified_;
};

}  // namespace mci
