#pragma once

#include "AudioFormat.h"
#include "RingBuffer.h"
#include "Wakeup.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mci {

// What the feeder thread has decoded ahead of the output, and how far the output has played it. Shared by the
// feeder (the ring's producer), the audio thread (its consumer) and the owner; every field is lock-free.
struct StreamBuffer {
    StreamBuffer(AudioFormat streamFormat, Wakeup& feederWakeup)
        : format(streamFormat),
          // What the sound server holds unheard (half a second) and as much again decoded ahead of the output:
          // the feeder wakes a few times a second.
          ring(static_cast<std::size_t>(format.sampleRate) * static_cast<std::size_t>(format.channels) * 3 / 2),
          refillMark(ring.capacity() / 2),
          feeder(feederWakeup)
    {
    }

    const AudioFormat format;
    // Reset only while no output renders from it: by the feeder with the output held, or with none open.
    RingBuffer ring;
    const std::size_t refillMark;  // the output asks for more once no more than this is left
    // The file's frame at the ring's position 0; set where the ring is reset.
    std::atomic<std::int64_t> ringStartFrame{0};
    // What the listener heard, as the last output left it; set by the feeder where it resets the ring.
    std::atomic<std::int64_t> playedFrames{0};
    // The decoder has nothing more: the ring ends where the stream does.
    std::atomic<bool> endOfStream{false};
    // The owner has asked for a seek that the feeder has not made yet: until then the output renders nothing of
    // the ring, which still holds the old place.
    std::atomic<bool> seekPending{false};
    std::atomic<bool> refillRequested{false};
    Wakeup& feeder;  // posted whenever the feeder has something to do
};

}  // namespace mci
