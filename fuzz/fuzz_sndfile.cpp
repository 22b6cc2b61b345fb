// One container through mci::SndfileDecoder: the input is the file. Built once per container, named by
// TEMBROLO_FUZZ_CONTAINER (Wav, Flac, Ogg, Aiff), so that each target's corpus holds files of its own kind.
#include "DecoderDrive.h"
#include "mci/SndfileDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::driveDecoder(
        [](int fd) {
            return std::make_unique<mci::SndfileDecoder>(fd, "fuzz-input",
                                                         mci::SndfileDecoder::Container::TEMBROLO_FUZZ_CONTAINER);
        },
        data, size);
    return 0;
}
