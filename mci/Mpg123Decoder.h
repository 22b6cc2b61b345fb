#pragma once

#include "Decoder.h"
#include "OwnedFd.h"

#include <memory>
#include <string>

struct mpg123_handle_struct;

namespace mci {

// MP3 (and the other MPEG audio layers) over libmpg123: gapless, sample-exact seeks, the exact length from the
// Info tag or else from a full scan. A file damaged inside, with its size intact, ends before that length.
// The whole first frame is decoded at open, so a file that holds no MPEG audio fails there.
class Mpg123Decoder final : public Decoder {
public:
    // Takes ownership of `fd`, also when it throws. `path` only names the file in error texts; `fileBytes` is the
    // file's size, which an Info tag is checked against.
    Mpg123Decoder(int fd, std::string path, std::int64_t fileBytes);

    AudioFormat format() const override { return format_; }
    Tags tags() const override { return tags_; }

private:
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const noexcept;
    };

    std::size_t readFrames(float* interleaved, std::size_t frames) override;
    void seekTo(std::int64_t frame) override;
    [[noreturn]] void failDamaged() const;
    void readTags();

    OwnedFd fd_;  // libmpg123 never closes it; declared before the handle, so it is closed after the handle
    std::unique_ptr<mpg123_handle_struct, HandleDeleter> handle_;
    AudioFormat format_;
    Tags tags_;
    // Set where the stream ended or broke off; what lies behind a break is not played.
    bool ended_ = false;
};

}  // namespace mci
