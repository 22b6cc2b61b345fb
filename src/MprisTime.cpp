#include "MprisTime.h"

#include <algorithm>
#include <limits>

namespace mpris {
namespace {

// Wide enough for any product of an int64 and an int: GCC's and Clang's own, which -Wpedantic accepts so named.
__extension__ using Wide = __int128;

constexpr Wide perSecond = 1'000'000;

std::int64_t saturated(Wide value)
{
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp<Wide>(value, lowest, highest));
}

}  // namespace

std::int64_t microsecondsOf(std::int64_t frames, int rate)
{
    return rate > 0 ? saturated(Wide(frames) * perSecond / rate) : 0;
}

std::int64_t framesOf(std::int64_t microseconds, int rate)
{
    return rate > 0 ? saturated(Wide(microseconds) * rate / perSecond) : 0;
}

std::int64_t framesMovedBy(std::int64_t frames, std::int64_t microseconds, int rate)
{
    return saturated(Wide(frames) + framesOf(microseconds, rate));
}

}  // namespace mpris
