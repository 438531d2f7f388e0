// A background queue with one worker thread that runs posted work in order; also the utility-priority global
// queue. Posting and waiting from any thread.
#pragma once

#include "platform/foundation/task_queue.h"

#include <memory>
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
    // Blocks until every serial queue has nothing queued or running, including work that one queue hands
    // to another meanwhile. Must not be called from a serial queue's own work.
    static void waitAllIdle();

    const std::string& label() const { return label_; }
    void post(Task task) override;
    bool isCurrent() const override;
    void waitUntilIdle();

    struct State;

  private:
    std::string label_;
    std::shared_ptr<State> state_;
    std::thread worker_;
};

} // namespace foundation
