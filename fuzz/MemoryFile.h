#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// A regular file in memory (memfd) holding `size` bytes, positioned at its start, as the decoders get from
// open(). The caller owns the descriptor. Aborts when the kernel refuses: that is no finding.
int memoryFileWith(const std::uint8_t* data, std::size_t size);

// Aborts, naming `what`, when `fd` is still open: a decoder must close the descriptor it was given.
void requireClosed(int fd, const char* what);

}  // namespace fuzz
