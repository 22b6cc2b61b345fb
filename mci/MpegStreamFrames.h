#pragma once

#include <cstdint>
#include <optional>

namespace mci {

// The frames libmpg123 decodes from the MPEG audio of a file, found by walking its frame headers without
// decoding any: all of its frames, or with a LAME tag the encoder's delay and padding trimmed. libmpg123 skips
// what comes before the first frame, so this also counts the MPEG audio in a WAV, which libsndfile hands it
// whole. Reads with pread: the descriptor's offset is left alone. None where libmpg123 finds no MPEG audio.
std::optional<std::int64_t> mpegStreamFrames(int fd);

}  // namespace mci
