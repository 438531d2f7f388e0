/*
 * Builds media times from a count or a double and reads them back as seconds, text or equality.
 * Each reader first settles invalid, indefinite and infinite times by their flags, so only numeric
 * times divide value by timescale.
 */
#include "platform/media/media_time.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace media {

Time Time::make(std::int64_t value, std::int32_t timescale) {
    if (timescale <= 0)
        return invalid();
    return Time(value, timescale, validFlag);
}

Time Time::fromSeconds(double seconds, std::int32_t preferredTimescale) {
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return invalid();
    if (std::isinf(seconds))
        return seconds > 0 ? positiveInfinity() : negativeInfinity();
    // 2^63 as a double: every rounded value below it in magnitude fits in 64 bits.
    constexpr double limit = 9223372036854775808.0;
    std::int32_t timescale = preferredTimescale;
    // Halving trades precision for range: 1e10 seconds at timescale 1000000000 gives 1e19, past
    // the limit, so the timescale becomes 500000000 and the value 5e18, which fits.
    while (std::abs(std::round(seconds * timescale)) >= limit && timescale > 1)
        timescale /= 2;
    const double value = std::round(seconds * timescale);
    if (std::abs(value) >= limit)
        return seconds > 0 ? positiveInfinity() : negativeInfinity();
    return make(static_cast<std::int64_t>(value), timescale);
}

double Time::seconds() const {
    if (!isValid() || isIndefinite())
        return std::numeric_limits<double>::quiet_NaN();
    if (isPositiveInfinity())
        return std::numeric_limits<double>::infinity();
    if (isNegativeInfinity())
        return -std::numeric_limits<double>::infinity();
    return static_cast<double>(value_) / timescale_;
}

std::string Time::description() const {
    if (!isValid())
        return "invalid";
    if (isIndefinite())
        return "indefinite";
    if (isPositiveInfinity())
        return "+infinity";
    if (isNegativeInfinity())
        return "-infinity";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", seconds());
    return text;
}

bool Time::operator==(const Time& other) const {
    if (flags_ != other.flags_)
        return false;
    // Numeric times compare in seconds, so 1/2 equals 500/1000, while non-numeric times with the
    // same flags are equal.
    return !isNumeric() || seconds() == other.seconds();
}

} // namespace media
