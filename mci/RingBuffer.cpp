/*
 * Keeps three running positions, released_ ≤ read_ ≤ written_, masked only to index the samples.
 * The producer moves written_ and the consumer the other two; what lies from released_ to written_
 * is not overwritten. Release stores of written_ and released_, paired with the other side's
 * acquire loads, make each side's copying finish before the other uses that space.
 */
#include "RingBuffer.h"

#include <algorithm>
#include <bit>

namespace mci {

// A power of two lets a mask replace the modulo: 1000 asked for gives 1024 and mask 1023.
RingBuffer::RingBuffer(std::size_t minCapacity)
    : samples_(std::bit_ceil(std::max<std::size_t>(minCapacity, 2))), mask_(samples_.size() - 1)
{
}

std::size_t RingBuffer::writable() const
{
    return capacity() - (written_.load(std::memory_order_relaxed) - released_.load(std::memory_order_acquire));
}

void RingBuffer::write(std::span<const float> in)
{
    const auto written = written_.load(std::memory_order_relaxed);
    const auto start = written & mask_;
    // With 1024 samples, 10 written from index 1020 split into 4 at the end and 6 at the front.
    const auto first = std::min(in.size(), capacity() - start);
    std::copy_n(in.data(), first, samples_.data() + start);
    std::copy_n(in.data() + first, in.size() - first, samples_.data());
    written_.store(written + in.size(), std::memory_order_release);
}

std::size_t RingBuffer::read(std::span<float> out)
{
    const auto count = peek(out);
    read_.store(read_.load(std::memory_order_relaxed) + count, std::memory_order_relaxed);
    return count;
}

std::size_t RingBuffer::peek(std::span<float> out) const
{
    const auto position = read_.load(std::memory_order_relaxed);
    const auto count = std::min(out.size(), written_.load(std::memory_order_acquire) - position);
    const auto start = position & mask_;
    const auto first = std::min(count, capacity() - start);
    std::copy_n(samples_.data() + start, first, out.data());
    std::copy_n(samples_.data(), count - first, out.data() + first);
    return count;
}

std::size_t RingBuffer::readable() const
{
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
}

void RingBuffer::rewindTo(std::size_t position)
{
    // Samples before released_ may already be overwritten, so an earlier position is raised to it.
    read_.store(std::max(position, released_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
}

void RingBuffer::release(std::size_t position)
{
    const auto released = released_.load(std::memory_order_relaxed);
    // Unread samples are never released, even when `position` lies beyond them.
    const auto upTo = std::min(position, read_.load(std::memory_order_relaxed));
    if (upTo > released)
        released_.store(upTo, std::memory_order_release);
}

void RingBuffer::reset()
{
    written_.store(0, std::memory_order_relaxed);
    read_.store(0, std::memory_order_relaxed);
    released_.store(0, std::memory_order_relaxed);
}

}  // namespace mci
