#include "RingBuffer.h"

#include <algorithm>
#include <bit>

namespace mci {

RingBuffer::RingBuffer(std::size_t minCapacity)
    : samples_(std::bit_ceil(std::max<std::size_t>(minCapacity, 2))), mask_(samples_.size() - 1)
{
}

std::size_t RingBuffer::writable() const
{
    return capacity() - (written_.load(std::memory_order_relaxed) - consumed_.load(std::memory_order_acquire));
}

void RingBuffer::write(std::span<const float> in)
{
    const auto written = written_.load(std::memory_order_relaxed);
    const auto start = written & mask_;
    const auto first = std::min(in.size(), capacity() - start);
    std::copy_n(in.data(), first, samples_.data() + start);
    std::copy_n(in.data() + first, in.size() - first, samples_.data());
    written_.store(written + in.size(), std::memory_order_release);
}

std::size_t RingBuffer::read(std::span<float> out)
{
    const auto count = peek(out);
    consumed_.store(consumed_.load(std::memory_order_relaxed) + count, std::memory_order_release);
    return count;
}

std::size_t RingBuffer::peek(std::span<float> out) const
{
    const auto consumed = consumed_.load(std::memory_order_relaxed);
    const auto count = std::min(out.size(), written_.load(std::memory_order_acquire) - consumed);
    const auto start = consumed & mask_;
    const auto first = std::min(count, capacity() - start);
    std::copy_n(samples_.data() + start, first, out.data());
    std::copy_n(samples_.data(), count - first, out.data() + first);
    return count;
}

std::size_t RingBuffer::readable() const
{
    return written_.load(std::memory_order_acquire) - consumed_.load(std::memory_order_relaxed);
}

void RingBuffer::reset()
{
    written_.store(0, std::memory_order_relaxed);
    consumed_.store(0, std::memory_order_relaxed);
}

}  // namespace mci
