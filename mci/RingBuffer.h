#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

namespace mci {

// Single-producer, single-consumer ring of float samples. Neither side ever blocks or locks, so the audio
// thread can read while the feeder thread decodes.
//
// What the consumer has read stays in the ring until it releases it: an output reads ahead of what the listener
// has heard, and must be able to read the unheard part again where it is rewritten. Positions count samples
// from the last reset.
class RingBuffer {
public:
    explicit RingBuffer(std::size_t minCapacity);

    std::size_t capacity() const { return samples_.size(); }

    // Producer side. `in` must fit in writable().
    std::size_t writable() const;
    void write(std::span<const float> in);

    // Consumer side: copies up to out.size() samples; returns how many. Peek leaves them unread.
    std::size_t read(std::span<float> out);
    std::size_t peek(std::span<float> out) const;
    std::size_t readable() const;
    std::size_t readPosition() const { return read_.load(std::memory_order_relaxed); }
    // Reads again from `position`, which must not be before what was released.
    void rewindTo(std::size_t position);
    // What lies before `position` (at most the read position) will not be read again: room for the producer.
    void release(std::size_t position);

    // Only while neither side runs.
    void reset();

private:
    std::vector<float> samples_;
    std::size_t mask_;
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};
    std::atomic<std::size_t> released_{0};
};

}  // namespace mci
