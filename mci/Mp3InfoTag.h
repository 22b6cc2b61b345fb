#pragma once

#include <cstdint>
#include <optional>

namespace mci {

// Where the MPEG stream of an MP3 file ends by its Xing or Info tag: the offset of the tag's frame (behind any
// ID3v2 tags) plus the byte count the tag records for the stream. None when the first frame carries no such tag,
// the tag records no frame or byte count, or the frame is not one this reader knows (CRC-protected, not Layer III).
// Reads the file with pread, so the descriptor's offset is left alone.
std::optional<std::int64_t> infoTagStreamEnd(int fd);

}  // namespace mci
