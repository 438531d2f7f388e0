/*
 * Keeps waiting tasks in one map ordered by deadline, then by posting sequence, so the next task
 * is always the map's first entry. The map sits behind a mutex that DelayedTask handles share.
 * Posting inserts under that lock and wakes waiters. Running takes one due task under the lock and
 * calls it after the lock is released, so a task may post or cancel. Tests move time with
 * advance() on a ManualClock; a real loop alternates waitForWork() and runDue().
 */
#include "platform/foundation/main_queue.h"

#include <cassert>
#include <limits>

namespace foundation {

namespace {
// More tasks than any run can reach: the budget of the unbounded runs.
constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

// A function-local static, so main() and install() share one slot that exists before either is
// first called.
std::shared_ptr<MainQueue>& installed() {
    static std::shared_ptr<MainQueue> queue;
    return queue;
}
} // namespace

MainQueue::MainQueue(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {
    pending_->thread = std::this_thread::get_id();
}

void MainQueue::DelayedTask::cancel() const {
    const auto pending = pending_.lock();
    if (!pending)
        return;
    // Declared before the lock so it is destroyed after the lock is released. A task already taken
    // by takeDue() is gone from the map, and extract() then yields an empty node.
    Task dropped; // destroyed once the lock is released: it may hold what posts again
    std::lock_guard lock(pending->mutex);
    if (auto node = pending->tasks.extract(key_))
        dropped = std::move(node.mapped());
}

MainQueue& MainQueue::main() {
    auto& queue = installed();
    // With nothing installed, the first call makes a queue on a ManualClock, bound to the calling
    // thread.
    if (!queue)
        queue = std::make_shared<MainQueue>(std::make_shared<ManualClock>());
    return *queue;
}

namespace {
// Looks up main() on every call, so a handle taken before install() reaches the queue installed
// later.
class InstalledMainQueue final : public TaskQueue {
  public:
    void post(Task task) override { MainQueue::main().post(std::move(task)); }
    bool isCurrent() const override { return MainQueue::main().isCurrent(); }
};
} // namespace

std::shared_ptr<TaskQueue> MainQueue::mainTaskQueue() {
    static const auto handle = std::make_shared<InstalledMainQueue>();
    return handle;
}

void MainQueue::install(std::shared_ptr<MainQueue> queue) {
    installed() = std::move(queue);
}

void MainQueue::post(Task task) {
    postDelayed(Duration::zero(), std::move(task));
}

MainQueue::DelayedTask MainQueue::postDelayed(Duration delay, Task task) {
    Key key;
    {
        std::lock_guard lock(pending_->mutex);
        // Equal deadlines order by sequence, so they run in posting order. The rising sequence is
        // also what waitForWork() watches.
        key = Key{later(clock_->now(), delay), pending_->nextSequence++};
        pending_->tasks.emplace(key, std::move(task));
    }
    posted_.notify_all();
    return DelayedTask(pending_, key);
}

bool MainQueue::isCurrent() const {
    std::lock_guard lock(pending_->mutex);
    return pending_->thread == std::this_thread::get_id();
}

void MainQueue::bindToCurrentThread() {
    std::lock_guard lock(pending_->mutex);
    pending_->thread = std::this_thread::get_id();
}

std::optional<std::pair<MainQueue::Key, Task>> MainQueue::takeDue(TimePoint now) {
    std::lock_guard lock(pending_->mutex);
    auto& tasks = pending_->tasks;
    if (tasks.empty() || tasks.begin()->first.deadline > now)
        return std::nullopt;
    auto node = tasks.extract(tasks.begin());
    return std::make_pair(node.key(), std::move(node.mapped()));
}

std::size_t MainQueue::runDue() {
    std::size_t budget = unbounded;
    runDue(budget);
    // The budget counts down from unbounded: after three tasks it holds unbounded - 3, so this
    // returns 3.
    return unbounded - budget;
}

void MainQueue::advance(Duration by) {
    std::size_t budget = unbounded;
    advance(by, budget);
}

bool MainQueue::runDue(std::size_t& budget) {
    for (;;) {
        if (budget == 0)
            return !hasDueWork();
        // The clock is read again each round, so a task posted with zero delay by a running task
        // runs in this same call.
        auto due = takeDue(clock_->now());
        if (!due)
            return true;
        --budget;
        due->second();
    }
}

bool MainQueue::advance(Duration by, std::size_t& budget) {
    auto* manual = dynamic_cast<ManualClock*>(clock_.get());
    assert(manual && "advance() needs a manual clock");
    // The end is fixed before any task runs, so work posted meanwhile with a later deadline waits
    // past it.
    const TimePoint end = later(manual->now(), by);
    if (!runDue(budget))
        return false;
    while (auto deadline = nextDeadline()) {
        if (*deadline > end)
            break;
        if (*deadline > manual->now())
            manual->set(*deadline);
        if (!runDue(budget))
            return false;
    }
    manual->set(end);
    return runDue(budget);
}

void MainQueue::waitForWork(Duration limit) {
    std::unique_lock lock(pending_->mutex);
    const auto& tasks = pending_->tasks;
    const TimePoint now = clock_->now();
    TimePoint until = later(now, limit);
    if (!tasks.empty())
        until = std::min(until, tasks.begin()->first.deadline);
    // The first task is already due, or the limit is not positive, so there is nothing to wait
    // for.
    if (until <= now)
        return;
    const std::uint64_t before = pending_->nextSequence;
    // nextSequence rises under this same mutex, so a post made between reading the tasks and
    // waiting still ends the wait.
    posted_.wait_for(lock, until - now, [&] { return pending_->nextSequence != before; });
}

bool MainQueue::hasDueWork() const {
    std::lock_guard lock(pending_->mutex);
    const auto& tasks = pending_->tasks;
    return !tasks.empty() && tasks.begin()->first.deadline <= clock_->now();
}

std::optional<TimePoint> MainQueue::nextDeadline() const {
    std::lock_guard lock(pending_->mutex);
    const auto& tasks = pending_->tasks;
    if (tasks.empty())
        return std::nullopt;
    return tasks.begin()->first.deadline;
}

std::size_t MainQueue::pendingCount() const {
    std::lock_guard lock(pending_->mutex);
    return pending_->tasks.size();
}

} // namespace foundation
