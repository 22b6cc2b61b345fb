/*
 * Counts frames by letting libmpg123 scan the file through two callbacks, which share a cursor on
 * the stack instead of the descriptor's own position.
 */
#include "MpegStreamFrames.h"

#include <mpg123.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace mci {
namespace {

// A read position of its own over a descriptor that someone else reads too.
struct Cursor {
    int fd;
    off_t offset = 0;
};

// The end of the file (0) and an error (-1) go back to libmpg123 as they are, and leave the cursor
// where it was.
mpg123_ssize_t readAt(void* handle, void* buffer, std::size_t bytes)
{
    auto& cursor = *static_cast<Cursor*>(handle);
    const ssize_t got = ::pread(cursor.fd, buffer, bytes, cursor.offset);
    if (got > 0)
        cursor.offset += got;
    return got;
}

// From the end of a 1000-byte file, an offset of -128 lands at 872. A place before the start is
// refused with the cursor unmoved.
off_t seekTo(void* handle, off_t offset, int whence)
{
    auto& cursor = *static_cast<Cursor*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = cursor.offset;
    } else if (whence == SEEK_END) {
        struct stat status {};
        if (::fstat(cursor.fd, &status) != 0)
            return -1;
        base = status.st_size;
    }
    if (base + offset < 0)
        return -1;
    return cursor.offset = base + offset;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const noexcept { mpg123_delete(handle); }
};

}  // namespace

std::optional<std::int64_t> mpegStreamFrames(int fd)
{
    const std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, nullptr));
    if (!handle)
        return std::nullopt;
    mpg123_handle* h = handle.get();
    // The flags libsndfile 1.2 decodes with, so that the count is what it reads.
    mpg123_param2(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN, 0.0);
    Cursor cursor{fd};
    // The reader must be replaced before the open that hands it the cursor. The null is the
    // cleanup callback: there is nothing to free, and the descriptor stays the caller's.
    if (mpg123_replace_reader_handle(h, readAt, seekTo, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, &cursor) != MPG123_OK || mpg123_scan(h) != MPG123_OK)
        return std::nullopt;
    // Exact only after the scan; a negative value means that the length is not known.
    const off_t frames = mpg123_length(h);
    mpg123_close(h);
    if (frames <= 0)
        return std::nullopt;
    return frames;
}

}  // namespace mci
