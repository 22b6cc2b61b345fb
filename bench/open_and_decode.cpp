// Per file: how long opening takes (the decoder alone, and the whole device with its output), the memory that
// an open file holds, and decoding speed in multiples of real time.
//   open_and_decode FILE...
#include "BenchStats.h"
#include "ResidentMemory.h"
#include "mci/Decoder.h"
#include "mci/Device.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

void benchFile(const char* path)
{
    std::printf("== %s\n", path);
    std::vector<double> decoderOpen, deviceOpen;
    // Each decoder is destroyed at the end of its pass, outside the timed span.
    for (int run = 0; run < 5; ++run) {
        auto start = Clock::now();
        auto decoder = mci::openDecoder(path);
        decoderOpen.push_back(milliseconds(start));
    }
    // Taken after the decoder runs, so memory the process still keeps from them is not charged to
    // the device.
    const auto before = bench::residentMegabytes();
    {
        mci::Device device;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            device.open(path);
            deviceOpen.push_back(milliseconds(start));
        }
        // Must stay inside this block: the device is destroyed at its end, and the figure is for
        // an open file.
        std::printf("%-32s %.1f MB\n", "resident while open", bench::residentMegabytes() - before);
    }
    bench::printStats("decoder open (ms)", decoderOpen);
    bench::printStats("device open (ms)", deviceOpen);

    // A fresh decoder, opened before the clock starts, keeps the opening time out of the decoding
    // speed.
    auto decoder = mci::openDecoder(path);
    const auto format = decoder->format();
    // Sized in floats, while read() counts frames: 4096 stereo frames need 8192 floats.
    std::vector<float> chunk(4096 * std::size_t(format.channels));
    const auto start = Clock::now();
    std::size_t frames = 0;
    while (const auto got = decoder->read(chunk.data(), 4096))
        frames += got;
    const double seconds = milliseconds(start) / 1000.0;
    // Audio length over decoding time: 180 s of audio decoded in 0.5 s prints 360 x.
    std::printf("%-32s %.0f x real time (%.1f s of audio)\n", "decode speed",
                double(frames) / format.sampleRate / seconds, double(frames) / format.sampleRate);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        benchFile(argv[i]);
    return 0;
}
