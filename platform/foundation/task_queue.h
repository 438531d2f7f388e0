// A queue that runs posted work in order: the main queue or a serial background queue. Posting from any
// thread.
#pragma once

#include <functional>

namespace foundation {

using Task = std::function<void()>;

class TaskQueue {
  public:
    virtual ~TaskQueue() = default;
    virtual void post(Task task) = 0;
    // Whether the calling thread is the one this queue runs its work on.
    virtual bool isCurrent() const = 0;
};

} // namespace foundation
