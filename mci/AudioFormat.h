#pragma once

namespace mci {

// Decoded audio is always interleaved 32-bit float; only rate and channel count vary.
struct AudioFormat {
    int sampleRate = 0;
    int channels = 0;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

}  // namespace mci
