// A point in calendar time: whole seconds from the Unix epoch (negative before it) and the nanoseconds past
// them, so that any date a file system holds keeps its place and its fraction. A plain value; any thread.
#pragma once

#include <chrono>
#include <compare>

namespace foundation {

class Date {
  public:
    constexpr Date() = default;
    // A fraction outside 0 to 999,999,999 nanoseconds carries into the seconds.
    constexpr explicit Date(std::chrono::seconds sinceEpoch, std::chrono::nanoseconds fraction = {})
        : seconds_(sinceEpoch + std::chrono::duration_cast<std::chrono::seconds>(fraction)),
          nanoseconds_(fraction % std::chrono::seconds(1)) {
        if (nanoseconds_ < nanoseconds_.zero()) {
            seconds_ -= std::chrono::seconds(1);
            nanoseconds_ += std::chrono::seconds(1);
        }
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
