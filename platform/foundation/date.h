// A point in calendar time: whole seconds from the Unix epoch (negative before it) and the nanoseconds past
// them, so that any date a file system holds keeps its place and its fraction. A plain value; any thread.
#pragma once

#include <chrono>
#include <compare>
#include <stdexcept>

namespace foundation {

class Date {
  public:
    constexpr Date() = default;
    // A fraction outside 0 to 999,999,999 nanoseconds carries into the seconds. Throws std::out_of_range when
    // the date then falls outside the seconds' range (some 292 billion years either side of 1970).
    constexpr explicit Date(std::chrono::seconds sinceEpoch, std::chrono::nanoseconds fraction = {})
        : seconds_(sinceEpoch), nanoseconds_(fraction % std::chrono::seconds(1)) {
        auto carry = std::chrono::duration_cast<std::chrono::seconds>(fraction);
        if (nanoseconds_ < nanoseconds_.zero()) {
            nanoseconds_ += std::chrono::seconds(1);
            carry -= std::chrono::seconds(1);
        }
        // Compared before adding, so that the sum cannot overflow.
        if (carry > carry.zero() ? seconds_ > seconds_.max() - carry : seconds_ < seconds_.min() - carry)
            throw std::out_of_range("a date beyond the range of its seconds");
        seconds_ += carry;
    }

    constexpr std::chrono::seconds secondsSince1970() const { return seconds_; }
    // Past secondsSince1970(): 0 to 999,999,999.
    constexpr std::chrono::nanoseconds nanoseconds() const { return nanoseconds_; }

    // By the seconds, then by the nanoseconds.
    constexpr auto operator<=>(const Date&) const = default;

  private:
    std::chrono::seconds seconds_{0};
    std::chrono::nanoseconds nanoseconds_{0};
};

} // namespace foundation
