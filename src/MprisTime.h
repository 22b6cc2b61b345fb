#pragma once

#include <cstdint>

// MPRIS counts time in microseconds, the device in frames. Both come from outside (a file's length, a client's
// offset), so every conversion saturates at the ends of int64 instead of overflowing.
namespace mpris {

// 0 where the rate is not positive (nothing open).
std::int64_t microsecondsOf(std::int64_t frames, int rate);
std::int64_t framesOf(std::int64_t microseconds, int rate);
// `frames` moved by `microseconds`, either of any sign.
std::int64_t framesMovedBy(std::int64_t frames, std::int64_t microseconds, int rate);

}  // namespace mpris
