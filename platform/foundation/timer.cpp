/*
 * Fires the task through delayed posts on the main queue, one per firing.
 */
#include "platform/foundation/timer.h"

#include "platform/foundation/main_queue.h"

namespace foundation {

std::shared_ptr<Timer> Timer::scheduled(Duration interval, bool repeats, Task task) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(task));
    timer->schedule();
    return timer;
}

void Timer::schedule() {
    // The posted callback holds the timer only weakly, so a dropped timer never fires. A repeating
    // timer re-arms before its task runs, so invalidating inside the task still stops the next
    // firing.
    MainQueue::main().postDelayed(interval_, [weak = weakSelf(this)] {
        auto timer = weak.lock();
        if (!timer || !timer->valid_)
            return;
        if (timer->repeats_)
            timer->schedule();
        else
            timer->valid_ = false;
        timer->task_();
    });
}

} // namespace foundation
