/*
 * Runs each queue's posted tasks in order on its own worker thread. The queue and its worker share
 * a State whose mutex guards the deque and the running and stopping flags, and whose condition
 * variable is signalled on every post, task completion and stop. Each state is also listed weakly
 * in a process-wide registry, so waitAllIdle can reach every live queue without keeping any alive.
 */
#include "platform/foundation/serial_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace foundation {

struct SerialQueue::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Task> tasks;
    bool running = false;
    bool stopping = false;

    // Both checks are needed: a popped task has left the deque but is still running.
    bool idle() const { return tasks.empty() && !running; }
    void waitUntilIdle() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return idle(); });
    }
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            // Wakes for new work or for a stop. It returns only when the deque is empty, so a stop
            // still drains work already posted.
            changed.wait(lock, [this] { return stopping || !tasks.empty(); });
            if (tasks.empty())
                return;
            Task task = std::move(tasks.front());
            tasks.pop_front();
            // Set before unlocking, so a waiter never sees an empty deque while a task is still to
            // finish.
            running = true;
            lock.unlock();
            task();
            task = nullptr; // what the work captured goes before the queue counts as idle
            lock.lock();
            running = false;
            // All waiters are woken because idle waiters and the worker share this one condition
            // variable.
            changed.notify_all();
        }
    }
};

namespace {

// Every live queue's state, held weakly so that waiting never keeps a queue alive or blocks its creation.
struct LiveQueues {
    std::mutex mutex;
    std::vector<std::weak_ptr<SerialQueue::State>> states;

    std::vector<std::shared_ptr<SerialQueue::State>> snapshot() {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<SerialQueue::State>> alive;
        // Prunes the entries of destroyed queues so the list does not grow without bound.
        std::erase_if(states, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : states)
            if (auto state = weak.lock())
                alive.push_back(std::move(state));
        return alive;
    }
};

LiveQueues& live() {
    static auto* queues = new LiveQueues; // outlives every queue, including static ones
    return *queues;
}

} // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {
    {
        std::lock_guard lock(live().mutex);
        // If the thread cannot start, the constructor throws and the state dies with the members;
        // its expired entry is then pruned by the next snapshot.
        live().states.push_back(state_);
    }
    try {
        worker_ = std::thread([state = state_] { state->run(); });
    } catch (const std::system_error& error) {
        // Said as what it is: the reason alone ("Resource temporarily unavailable") names no thread.
        throw std::runtime_error("cannot start a thread: " + error.code().message());
    }
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        // Set under the mutex so the worker cannot miss it between checking its predicate and
        // waiting.
        state_->stopping = true;
    }
    state_->changed.notify_all();
    worker_.join();
}

SerialQueue& SerialQueue::globalUtility() {
    static auto* queue = new SerialQueue("global.utility"); // never torn down during exit
    return *queue;
}

void SerialQueue::waitAllIdle() {
    // A pass that waited on any queue is repeated, since that queue's work may have posted to a
    // queue already checked. Only a pass that finds every queue idle returns.
    for (;;) {
        bool allIdle = true;
        for (const auto& state : live().snapshot()) {
            {
                std::lock_guard lock(state->mutex);
                if (state->idle())
                    continue;
            }
            allIdle = false;
            // Waits without the registry's lock, so other queues can still be created meanwhile.
            state->waitUntilIdle();
        }
        if (allIdle)
            return;
    }
}

void SerialQueue::post(Task task) {
    {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->changed.notify_all();
}

bool SerialQueue::isCurrent() const {
    // The worker's id stays set until the destructor joins it, so this holds for the queue's whole
    // life.
    return worker_.get_id() == std::this_thread::get_id();
}

void SerialQueue::waitUntilIdle() {
    state_->waitUntilIdle();
}

} // namespace foundation
