#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

namespace mci {

// Single-producer, single-consumer ring of float samples. Neither side ever blocks or locks, so the
// audio thread can read while the feeder thread decodes.
class RingBuffer {
public:
    explicit RingBuffer(std::size_t minCapacity);

    std::size_t capacity() const { return samples_.size(); }

    // Producer side. `in` must fit in writable().
    std::size_t writable() const;
    void write(std::span<const float> in);

    // Consumer side: copies up to out.size() samples; returns how many. Peek leaves them in the ring.
    std::size_t read(std::span<float> out);
    std::size_t peek(std::span<float> out) const;
    std::size_t readable() const;

    // Only while neither side runs.
    void reset();

private:
    std::vector<float> samples_;
    std::size_t mask_;
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> consumed_{0};
};

}  // namespace mci
