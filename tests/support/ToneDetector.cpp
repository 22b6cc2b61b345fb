/*
 * Measures 16-bit interleaved recordings: where a given tone sounds, how loud the end is, and how
 * abruptly the signal jumps. The tone scan slides overlapping blocks over the recording, mixes
 * each to mono, drops the quiet ones and asks toneShare() how much of the remaining block's energy
 * lies at the frequency. Levels are relative to a full scale of 1.0. The functions share no state,
 * and positions count frames, not samples.
 */
#include "ToneDetector.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace tembrolo::test {
namespace {

constexpr double fullScale = 32768.0;

std::size_t frameCount(std::span<const std::int16_t> interleaved, PcmFormat format)
{
    // An incomplete last frame is dropped: 5 stereo samples make 2 frames.
    return interleaved.size() / static_cast<std::size_t>(format.channels);
}

std::size_t framesIn(double ms, PcmFormat format)
{
    return static_cast<std::size_t>(std::lround(ms * format.sampleRate / 1000.0));
}

// Fills all of `mono`, so the caller must make sure that many frames exist from `firstFrame` on.
// Channels are averaged: 16384 left and 0 right give 0.25, and opposite signals cancel out.
void mixToMono(std::span<const std::int16_t> interleaved, int channels, std::size_t firstFrame,
               std::span<float> mono)
{
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const std::int16_t* frame = interleaved.data() + (firstFrame + i) * static_cast<std::size_t>(channels);
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
            sum += frame[c];
        mono[i] = static_cast<float>(sum / channels / fullScale);
    }
}

double dbfs(double sumOfSquares, std::size_t count)
{
    if (count == 0 || sumOfSquares <= 0.0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(sumOfSquares / static_cast<double>(count));
}

void requireValid(PcmFormat format)
{
    if (format.sampleRate <= 0 || format.channels <= 0)
        throw std::invalid_argument("tone detector: sample rate and channel count must be positive");
}

}  // namespace

std::vector<std::int16_t> readS16le(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + file.string() + ": " + std::strerror(errno));
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error("cannot read " + file.string());
    // A recording still being written may end inside a sample: that byte is left out.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    // Low byte first; the cast turns the upper half of the range negative, so bytes 00 80 become
    // 32768 and then -32768.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

double toneShare(std::span<const float> mono, double frequency, int sampleRate)
{
    const std::size_t n = mono.size();
    if (n < 2)
        return 0.0;
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequency / sampleRate);
    double s1 = 0.0, s2 = 0.0, energy = 0.0, windowSum = 0.0, windowSquares = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // Hann window: without it a tone between two bins leaks and a neighbouring tone shows up.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        const double y = w * mono[i];
        // Goertzel's recurrence needs only the last two states, so s1 must move to s2 before s0
        // replaces it.
        const double s0 = y + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        // Summed after windowing, so that it compares with the power of the same windowed signal.
        energy += y * y;
        windowSum += w;
        windowSquares += w * w;
    }
    if (energy <= 0.0)
        return 0.0;
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A pure tone of amplitude A gives power (A·Σw/2)² against energy A²·Σw²/2: scale that ratio to 1.
    const double share = power / energy * (2.0 * windowSquares) / (windowSum * windowSum);
    // The scaling holds for a tone well away from 0 Hz: a constant signal measured at 0 Hz would
    // come out at 2.
    return std::clamp(share, 0.0, 1.0);
}

ToneScan scanTone(std::span<const std::int16_t> interleaved, PcmFormat format, double frequency,
                  const ToneOptions& options)
{
    requireValid(format);
    const std::size_t blockFrames = std::max<std::size_t>(framesIn(options.blockMs, format), 16);
    // Blocks overlap by three quarters: 20 ms at 44.1 kHz gives 882 frames and a hop of 220.
    const std::size_t hop = std::max<std::size_t>(blockFrames / 4, 1);
    const std::size_t frames = frameCount(interleaved, format);
    std::vector<float> mono(blockFrames);
    ToneScan scan;
    scan.hopFrames = hop;
    // Only whole blocks count: a recording shorter than one block yields no blocks and no tone,
    // and a shorter remainder at the end is not examined.
    for (std::size_t start = 0; start + blockFrames <= frames; start += hop) {
        mixToMono(interleaved, format.channels, start, mono);
        ++scan.blocks;
        double squares = 0.0;
        for (float v : mono)
            squares += static_cast<double>(v) * v;
        // The share is relative to the block's own energy, so a barely audible tone could pass the
        // next test without this one.
        if (dbfs(squares, mono.size()) < options.minLevelDbfs)
            continue;
        if (toneShare(mono, frequency, format.sampleRate) < options.minToneShare)
            continue;
        ++scan.blocksWithTone;
        if (!scan.firstFrame)
            scan.firstFrame = start;
    }
    return scan;
}

double tailLevelDbfs(std::span<const std::int16_t> interleaved, PcmFormat format, double lastMs)
{
    requireValid(format);
    const std::size_t frames = frameCount(interleaved, format);
    const std::size_t tail = std::min(framesIn(lastMs, format), frames);
    const std::size_t channels = static_cast<std::size_t>(format.channels);
    double squares = 0.0;
    // Squares every channel separately, so opposite channels do not cancel as they would in the
    // mono mix.
    for (std::size_t i = (frames - tail) * channels; i < frames * channels; ++i) {
        const double v = interleaved[i] / fullScale;
        squares += v * v;
    }
    return dbfs(squares, tail * channels);
}

bool isSilentTail(std::span<const std::int16_t> interleaved, PcmFormat format, double lastMs, double maxDbfs)
{
    requireValid(format);
    // Without this an empty recording, at minus infinity dBFS, would pass as silent.
    if (frameCount(interleaved, format) < framesIn(lastMs, format))
        return false;
    return tailLevelDbfs(interleaved, format, lastMs) < maxDbfs;
}

int largestStepAfterTheFirstSound(std::span<const std::int16_t> interleaved, PcmFormat format, double skipMs)
{
    const auto channels = static_cast<std::size_t>(format.channels);
    const auto sound = std::find_if(interleaved.begin(), interleaved.end(), [](std::int16_t s) { return s != 0; });
    // Rounded down to the start of its frame: in stereo, sample 7 gives 6. Without any sound this
    // lands at the end and the result stays 0.
    const auto firstSound = static_cast<std::size_t>(sound - interleaved.begin()) / channels * channels;
    const auto skip = static_cast<std::size_t>(skipMs * format.sampleRate / 1000.0) * channels;
    int largest = 0;
    // Starts no earlier than the second frame, as each sample is compared with the same channel
    // one frame before.
    for (std::size_t i = std::max(firstSound + skip, channels); i < interleaved.size(); ++i)
        largest = std::max(largest, std::abs(int(interleaved[i]) - int(interleaved[i - channels])));
    return largest;
}

}  // namespace tembrolo::test
