#include "platform/foundation/serial_queue.h"

#include <algorithm>
#include <vector>

namespace foundation {

namespace {
struct LiveQueues {
    std::mutex mutex;
    std::vector<SerialQueue*> queues;
};
LiveQueues& live() {
    static LiveQueues* queues = new LiveQueues; // outlives every queue, including static ones
    return *queues;
}
} // namespace

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    {
        std::lock_guard lock(live().mutex);
        live().queues.push_back(this);
    }
    worker_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(live().mutex);
        std::erase(live().queues, this);
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

SerialQueue& SerialQueue::globalUtility() {
    static SerialQueue* queue = new SerialQueue("global.utility"); // never torn down during exit
    return *queue;
}

void SerialQueue::waitAllIdle() {
    std::lock_guard lock(live().mutex);
    for (auto* queue : live().queues)
        queue->waitUntilIdle();
}

void SerialQueue::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    changed_.notify_all();
}

bool SerialQueue::isCurrent() const {
    return worker_.get_id() == std::this_thread::get_id();
}

void SerialQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty())
            return;
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        lock.unlock();
        task();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

} // namespace foundation
