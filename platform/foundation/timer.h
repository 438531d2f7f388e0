// A timer on the main queue that fires once or repeatedly until it is invalidated. Main thread.
#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/object.h"
#include "platform/foundation/task_queue.h"

#include <memory>

namespace foundation {

class Timer final : public Object {
  public:
    // Schedules the timer on the main queue; it holds itself only weakly there.
    static std::shared_ptr<Timer> scheduled(Duration interval, bool repeats, Task task);

    Timer(Duration interval, bool repeats, Task task)
        : interval_(interval), repeats_(repeats), task_(std::move(task)) {}

    // After this the timer never fires.
    void invalidate() { valid_ = false; }
    bool isValid() const { return valid_; }

  private:
    void schedule();

    Duration interval_;
    bool repeats_;
    Task task_;
    bool valid_ = true;
};

} // namespace foundation
