// Counts dropouts in a recording of a steady tone (raw s16le stereo): runs of near-silence between its
// first and last loud sample that are longer than the tone's own zero crossings could make.
//   soak_dropouts RECORDING.raw
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RECORDING.raw\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t left, right; in.read(reinterpret_cast<char*>(&left), 2) && in.read(reinterpret_cast<char*>(&right), 2);)
        samples.push_back(left);
    constexpr int quiet = 100;        // of 32767: the tone is at half scale
    constexpr std::size_t gap = 64;   // frames: a 440 Hz half wave spends far fewer than that near zero
    std::size_t first = 0, last = samples.size();
    while (first < last && std::abs(samples[first]) < quiet)
        ++first;
    while (last > first && std::abs(samples[last - 1]) < quiet)
        --last;
    std::size_t dropouts = 0, run = 0;
    for (std::size_t i = first; i < last; ++i) {
        run = std::abs(samples[i]) < quiet ? run + 1 : 0;
        if (run == gap)
            ++dropouts;
    }
    std::printf("tone for %.1f s, %zu dropouts\n", double(last - first) / 44100.0, dropouts);
    return dropouts == 0 ? 0 : 1;
}
