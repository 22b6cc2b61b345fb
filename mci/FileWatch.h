#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>

struct stat;

namespace mci {

// The file a decoder reads, as it was at open: while it plays, a file that is cut short, grown or rewritten in
// place (its size or modification time changed), or a read that fails, ends playback with the user's text
// instead of playing on as something else.
class FileWatch {
public:
    // `fd` stays the decoder's; `opened` is its fstat at open. `path` only names the file in error texts.
    FileWatch(int fd, const struct stat& opened, std::string path);

    // Throws DeviceError where the file behind the descriptor is no longer the one opened.
    void requireUnchanged() const;
    // After a read that came up short of the stream's length: throws DeviceError with the read's error where
    // the file cannot be read there. A file damaged inside, whose bytes can be read, passes.
    void requireReadable() const;

private:
    int fd_;
    off_t size_;
    timespec modified_;
    std::string path_;
};

}  // namespace mci
