#pragma once
// Finds a sine tone in a recording of the sound server's output: Goertzel's algorithm over short
// Hann-windowed blocks of raw s16le interleaved audio. No Qt: also used by the shell end-to-end tests.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace tembrolo::test {

struct PcmFormat {
    int sampleRate = 44100;
    int channels = 2;
};

struct ToneOptions {
    double blockMs = 20.0;          // 20 ms at 44.1 kHz: 50 Hz bins, onset found to a quarter block
    double minToneShare = 0.5;      // share of the block's energy that must lie at the tone
    double minLevelDbfs = -50.0;    // blocks quieter than this hold no tone, whatever their spectrum
};

struct ToneScan {
    std::optional<std::size_t> firstFrame;  // start of the first block where the tone dominates
    std::size_t blocksWithTone = 0;
    std::size_t blocks = 0;
    std::size_t hopFrames = 0;  // blocks overlap: each starts this many frames after the one before

    bool present() const { return firstFrame.has_value(); }
    // About how long the tone sounds in all, in frames.
    std::size_t framesWithTone() const { return blocksWithTone * hopFrames; }
};

// Raw s16le samples of a whole file; throws std::runtime_error naming the file on failure.
std::vector<std::int16_t> readS16le(const std::filesystem::path& file);

// Share of one block's energy that lies at `frequency` Hz, in [0, 1] (about 1 for a pure tone on a bin).
// `mono` is the block already mixed to one channel.
double toneShare(std::span<const float> mono, double frequency, int sampleRate);

ToneScan scanTone(std::span<const std::int16_t> interleaved, PcmFormat format, double frequency,
                  const ToneOptions& options = {});

// Root mean square of the last `lastMs` milliseconds (all of it if shorter), in dBFS; -inf for no signal.
double tailLevelDbfs(std::span<const std::int16_t> interleaved, PcmFormat format, double lastMs);

// True when the last `lastMs` milliseconds stay below `maxDbfs` RMS and the recording is at least that long.
bool isSilentTail(std::span<const std::int16_t> interleaved, PcmFormat format, double lastMs,
                  double maxDbfs = -60.0);

// The largest change of any channel from one frame to the next, from `skipMs` after the first sound on: a cut
// mid-wave shows as a step far larger than the signal's own. 0 for a recording with no sound.
int largestStepAfterTheFirstSound(std::span<const std::int16_t> interleaved, PcmFormat format, double skipMs);

}  // namespace tembrolo::test
