// Time sources for the main queue: a manual clock for tests and scenarios, a real one for --real-time. Any
// thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace foundation {

using Duration = std::chrono::nanoseconds;
// A point in time, counted from the clock's start.
using TimePoint = std::chrono::nanoseconds;

// Both saturate: a time too far for the clock to count becomes its largest (or smallest) value, never a
// wrapped one. Not-a-number seconds are zero.
Duration seconds(double s);
TimePoint later(TimePoint t, Duration by);

class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual bool isManual() const = 0;
};

// Time moves only when told to; starts at 0.
class ManualClock final : public Clock {
  public:
    TimePoint now() const override { return TimePoint(nanos_.load()); }
    bool isManual() const override { return true; }
    void set(TimePoint t) { nanos_.store(t.count()); }

  private:
    std::atomic<std::int64_t> nanos_{0};
};

// Wall time since the clock was made.
class RealClock final : public Clock {
  public:
    TimePoint now() const override;
    bool isManual() const override { return false; }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace foundation
