// A background queue with one worker thread that runs posted work in order; also the utility-priority global
// queue. Posting and waiting from any thread.
#pragma once

#include "platform/foundation/task_queue.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace foundation {

class SerialQueue final : public TaskQueue {
  public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override; // finishes the work already posted, then joins the worker

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // The global queue of utility quality of service.
    static SerialQueue& globalUtility();
    // Blocks until every live serial queue has nothing queued or running.
    static void waitAllIdle();

    const std::string& label() const { return label_; }
    void post(Task task) override;
    bool isCurrent() const override;
    void waitUntilIdle();

  private:
    void run();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace foundation
