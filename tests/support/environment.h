// Test fixture: a fresh main queue on a manual clock bound to the test's thread, a fresh default notification
// centre, and the console and trace lines recorded. Test thread only (the recorders are thread-safe).
#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/main_queue.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

class LineRecorder {
  public:
    void add(const std::string& line);
    std::vector<std::string> lines() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class Environment {
  public:
    Environment();
    ~Environment();

    foundation::MainQueue& mainQueue() { return *queue_; }
    foundation::ManualClock& clock() { return *clock_; }
    // Runs the main queue's due work and waits for the background queues, until nothing is left to do now.
    void settle();
    void advance(double seconds);

    LineRecorder console;
    LineRecorder trace;

  private:
    std::shared_ptr<foundation::ManualClock> clock_ = std::make_shared<foundation::ManualClock>();
    std::shared_ptr<foundation::MainQueue> queue_ = std::make_shared<foundation::MainQueue>(clock_);
};

} // namespace test
