// A media time: a rational number of seconds (value / timescale) with flags for invalid, indefinite and
// infinite times. A plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace media {

class Time {
  public:
    enum Flag : std::uint32_t {
        validFlag = 1,
        positiveInfinityFlag = 4,
        negativeInfinityFlag = 8,
        indefiniteFlag = 16,
    };

    // The invalid time.
    Time() = default;
    // value / timescale seconds; a timescale of 0 or less gives the invalid time.
    static Time make(std::int64_t value, std::int32_t timescale);

    static Time zero() { return make(0, 1); }
    static Time invalid() { return {}; }
    static Time indefinite() { return Time(0, 0, validFlag | indefiniteFlag); }
    static Time positiveInfinity() { return Time(0, 0, validFlag | positiveInfinityFlag); }
    static Time negativeInfinity() { return Time(0, 0, validFlag | negativeInfinityFlag); }
    // `seconds` rounded to the nearest multiple of 1 / preferredTimescale (the timescale is halved until
    // the value fits in 64 bits). Not a number gives the invalid time, +/-infinity the infinite times, a
    // timescale of 0 or less the invalid time.
    static Time fromSeconds(double seconds, std::int32_t preferredTimescale);

    std::int64_t value() const { return value_; }
    std::int32_t timescale() const { return timescale_; }
    std::uint32_t flags() const { return flags_; }

    // The valid flag: also set on indefinite and infinite times.
    bool isValid() const { return flags_ & validFlag; }
    bool isIndefinite() const { return isValid() && (flags_ & indefiniteFlag); }
    bool isPositiveInfinity() const { return isValid() && (flags_ & positiveInfinityFlag); }
    bool isNegativeInfinity() const { return isValid() && (flags_ & negativeInfinityFlag); }
    // Valid and a finite number of seconds.
    bool isNumeric() const { return isValid() && !(flags_ & (indefiniteFlag | infinityFlags)); }

    // Not a number for the invalid and the indefinite time, +/-infinity for the infinite ones.
    double seconds() const;
    // Seconds with three decimals ("30.000"), or "invalid", "indefinite", "+infinity", "-infinity".
    std::string description() const;

    // Same flags and, for numeric times, the same number of seconds.
    bool operator==(const Time& other) const;

  private:
    static constexpr std::uint32_t infinityFlags = positiveInfinityFlag | negativeInfinityFlag;

    Time(std::int64_t value, std::int32_t timescale, std::uint32_t flags)
        : value_(value), timescale_(timescale), flags_(flags) {}

    std::int64_t value_ = 0;
    std::int32_t timescale_ = 0;
    std::uint32_t flags_ = 0;
};

} // namespace media
