// MPEG audio through mci::Mpg123Decoder: the input is the file.
#include "DecoderDrive.h"
#include "mci/Mpg123Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::driveDecoder(
        [size](int fd) {
            return std::make_unique<mci::Mpg123Decoder>(fd, "fuzz-input.mp3", static_cast<std::int64_t>(size));
        },
        data, size);
    return 0;
}
