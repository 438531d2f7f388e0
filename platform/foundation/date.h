// A point in calendar time, counted from the Unix epoch with nanosecond precision. A plain value; any thread.
#pragma once

#include <chrono>
#include <compare>

namespace foundation {

class Date {
  public:
    constexpr Date() = default;
    constexpr explicit Date(std::chrono::nanoseconds sinceEpoch) : sinceEpoch_(sinceEpoch) {}

    constexpr std::chrono::nanoseconds timeIntervalSince1970() const { return sinceEpoch_; }

    constexpr auto operator<=>(const Date&) const = default;

  private:
    std::chrono::nanoseconds sinceEpoch_{0};
};

} // namespace foundation
