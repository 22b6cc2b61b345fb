#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The choices a fuzz target makes (read sizes, seek targets), taken from the last bytes of its input, over and
// over. The same bytes are also part of the file: a real file fed as a seed stays whole, and its tail drives
// the reads.
class TailBytes {
public:
    TailBytes(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(size), window_(size < kWindow ? size : kWindow)
    {
    }

    std::uint8_t byte()
    {
        if (window_ == 0)
            return 0;
        return data_[size_ - 1 - taken_++ % window_];
    }

    std::uint32_t u32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | byte();
        return value;
    }

private:
    static constexpr std::size_t kWindow = 64;

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t window_;
    std::size_t taken_ = 0;
};

}  // namespace fuzz
