#pragma once

#include "mci/Decoder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace fuzz {

// Opens the input as a file through `open` (a real decoder class, given a memfd it then owns), reads it to the
// end in blocks of varying size, then seeks and reads at places taken from the input's tail (a stream that cannot
// seek only to its start). mci::DeviceError is the expected refusal of a bad file, at open or at a seek. Aborts
// where the decoder breaks its contract: a read past the length or beyond the block asked for, a length that is
// not where reading ended, a seek away from the start of a stream that cannot seek, a descriptor left open.
void driveDecoder(const std::function<std::unique_ptr<mci::Decoder>(int fd)>& open, const std::uint8_t* data,
                  std::size_t size);

}  // namespace fuzz
