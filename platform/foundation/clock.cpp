#include "platform/foundation/clock.h"

#include <cmath>

namespace foundation {

Duration seconds(double s) {
    const double nanos = s * 1e9;
    if (std::isnan(nanos))
        return Duration::zero();
    // 2^63 as a double: every value below it in magnitude rounds to a count that fits.
    constexpr double limit = 0x1p63;
    if (nanos >= limit)
        return Duration::max();
    if (nanos <= -limit)
        return Duration::min();
    return Duration(static_cast<std::int64_t>(std::llround(nanos)));
}

TimePoint later(TimePoint t, Duration by) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(t.count(), by.count(), &sum))
        return by.count() > 0 ? TimePoint::max() : TimePoint::min();
    return TimePoint(sum);
}

TimePoint RealClock::now() const {
    return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now() - start_);
}

} // namespace foundation
