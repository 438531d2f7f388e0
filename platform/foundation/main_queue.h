// The main queue: ordered and delayed work for the main thread, on an injected clock. Posting from any
// thread; running only on the thread it is bound to.
#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/task_queue.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace foundation {

class MainQueue final : public TaskQueue {
    struct Key {
        TimePoint deadline;
        std::uint64_t sequence;
        auto operator<=>(const Key&) const = default;
    };
    // The tasks that wait, shared with the handles of delayed tasks so that a handle outliving its queue
    // finds nothing.
    struct Pending {
        std::mutex mutex;
        std::map<Key, Task> tasks;
        std::uint64_t nextSequence = 0;
        std::thread::id thread;
    };

  public:
    // Names one task of postDelayed(), so that its poster can drop it before it runs (a timer that is no
    // longer wanted leaves nothing behind). A plain value; any thread.
    class DelayedTask {
      public:
        // Drops the task unless it has been taken to run; nothing once the queue has gone.
        void cancel() const;

      private:
        friend class MainQueue;
        DelayedTask(std::weak_ptr<Pending> pending, Key key) : pending_(std::move(pending)), key_(key) {}

        std::weak_ptr<Pending> pending_;
        Key key_;
    };

    // Binds the new queue to the calling thread.
    explicit MainQueue(std::shared_ptr<Clock> clock);

    // The process's main queue; install() replaces it (the device at start, each test in its fixture).
    static MainQueue& main();
    static void install(std::shared_ptr<MainQueue> queue);
    // A handle on whichever main queue is installed, for those who keep a queue (a module's method queue).
    static std::shared_ptr<TaskQueue> mainTaskQueue();

    void post(Task task) override;
    // The deadline saturates: a delay past the clock's reach means the end of time, never a wrapped deadline.
    DelayedTask postDelayed(Duration delay, Task task);
    bool isCurrent() const override;
    void bindToCurrentThread();

    const Clock& clock() const { return *clock_; }

    // Runs every task that is due now, including tasks that become due while doing so. Returns how many ran.
    std::size_t runDue();
    // Manual clock: moves time forward by `by`, running due work in deadline order at each deadline.
    void advance(Duration by);
    // The same, but each task run takes one from `budget`: with none left they stop before the next due task
    // and answer false (advance() leaves the clock at that task's deadline). True when they ran all.
    bool runDue(std::size_t& budget);
    bool advance(Duration by, std::size_t& budget);
    // Real clock: waits until work is due, something is posted, or `limit` passes.
    void waitForWork(Duration limit);

    bool hasDueWork() const;
    std::optional<TimePoint> nextDeadline() const;
    // How many tasks wait, due or not.
    std::size_t pendingCount() const;

  private:
    std::optional<std::pair<Key, Task>> takeDue(TimePoint now);

    std::shared_ptr<Clock> clock_;
    const std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
    std::condition_variable posted_;
};

} // namespace foundation
