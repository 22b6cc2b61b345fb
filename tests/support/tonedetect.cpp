// Command-line face of ToneDetector for the shell tests.
//   tonedetect [--rate R] [--channels C] FILE FREQ    exit 0 if the tone is there, 1 if not
//   tonedetect [--rate R] [--channels C] --silent MS FILE   exit 0 if the last MS ms are silent, 1 if not
//   tonedetect [--rate R] [--channels C] --largest-step FILE  prints the largest step after the first 50 ms of sound
// FILE is raw s16le interleaved audio (what parec --format=s16le writes). Exit 2 on bad usage or input.

#include "ToneDetector.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tembrolo::test;

int usage()
{
    std::fputs("usage: tonedetect [--rate R] [--channels C] FILE FREQ\n"
               "       tonedetect [--rate R] [--channels C] --silent MS FILE\n"
               "       tonedetect [--rate R] [--channels C] --largest-step FILE\n",
               stderr);
    return 2;
}

// Accepts only a positive number that takes up the whole text: "440Hz", "0" and "-5" all fail. A
// failed call may still have changed value, so check the result before using it.
bool parseNumber(std::string_view text, double& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value > 0;
}

// Returns the exit status; an exception from readS16le passes through to main.
int reportTone(const std::string& file, double frequency, PcmFormat format)
{
    const std::vector<std::int16_t> samples = readS16le(file);
    const ToneScan scan = scanTone(samples, format, frequency);
    if (!scan.present()) {
        std::printf("%g Hz absent from %s (%zu blocks)\n", frequency, file.c_str(), scan.blocks);
        return 1;
    }
    // Positions count frames, not single samples, so dividing by the rate gives seconds for any
    // channel count: frame 22050 at 44100 Hz is 0.500 s.
    std::printf("%g Hz present from frame %zu (%.3f s), %.2f s in all\n", frequency, *scan.firstFrame,
                static_cast<double>(*scan.firstFrame) / format.sampleRate,
                static_cast<double>(scan.framesWithTone()) / format.sampleRate);
    return 0;
}

// The printed level and the verdict can seem to disagree: a recording shorter than lastMs is
// measured whole but never counts as silent, so 100 ms of zeros checked for 250 ms prints -inf
// dBFS, not silent.
int reportSilence(const std::string& file, double lastMs, PcmFormat format)
{
    const std::vector<std::int16_t> samples = readS16le(file);
    const bool silent = isSilentTail(samples, format, lastMs);
    std::printf("last %g ms of %s: %.1f dBFS, %s\n", lastMs, file.c_str(), tailLevelDbfs(samples, format, lastMs),
                silent ? "silent" : "not silent");
    return silent ? 0 : 1;
}

// What a cut would be measured against; the first 50 ms go, as a monitor loses a new stream's start.
int reportLargestStep(const std::string& file, PcmFormat format)
{
    std::printf("%d\n", largestStepAfterTheFirstSound(readS16le(file), format, 50.0));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    PcmFormat format;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    double silentMs = 0;
    bool largestStep = false;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        double value = 0;
        const bool hasValue = i + 1 < args.size() && parseNumber(args[i + 1], value);
        if (args[i] == "--rate" || args[i] == "--channels" || args[i] == "--silent") {
            if (!hasValue)
                return usage();
            if (args[i] == "--rate")
                format.sampleRate = static_cast<int>(value);
            else if (args[i] == "--channels")
                format.channels = static_cast<int>(value);
            else
                silentMs = value;
            ++i;
        } else if (args[i] == "--largest-step") {
            largestStep = true;
        } else {
            positional.emplace_back(args[i]);
        }
    }
    try {
        if (largestStep)
            return positional.size() == 1 && silentMs == 0 ? reportLargestStep(positional[0], format) : usage();
        if (silentMs > 0 && positional.size() == 1)
            return reportSilence(positional[0], silentMs, format);
        double frequency = 0;
        if (silentMs == 0 && positional.size() == 2 && parseNumber(positional[1], frequency))
            return reportTone(positional[0], frequency, format);
        return usage();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tonedetect: %s\n", error.what());
        return 2;
    }
}
