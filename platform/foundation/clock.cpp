#include "platform/foundation/clock.h"

#include <cmath>

namespace foundation {

Duration seconds(double s) {
    return Duration(static_cast<std::int64_t>(std::llround(s * 1e9)));
}

TimePoint RealClock::now() const {
    return std::chrono::duration_cast<TimePoint>(std::chrono::steady_clock::now() - start_);
}

} // namespace foundation
