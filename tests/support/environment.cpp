/*
 * Installs a process-wide main queue, a fresh default notification centre, and console and trace
 * sinks for one test, then removes them all. It also runs queued work until none is due.
 */
#include "support/environment.h"

#include "platform/foundation/console.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/serial_queue.h"

namespace test {

void LineRecorder::add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<std::string> LineRecorder::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void LineRecorder::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

Environment::Environment() {
    foundation::MainQueue::install(queue_);
    foundation::NotificationCenter::resetDefaultCenter();
    foundation::Console::setSink([this](const std::string& line) { console.add(line); });
    foundation::Trace::setSink([this](const std::string& line) { trace.add(line); });
}

Environment::~Environment() {
    // Background work drains before the sinks are cleared, because the sinks call into recorders
    // owned by this object.
    foundation::SerialQueue::waitAllIdle();
    foundation::Console::setSink(nullptr);
    foundation::Trace::setSink(nullptr);
    foundation::MainQueue::install(nullptr);
    foundation::NotificationCenter::resetDefaultCenter();
}

void Environment::settle() {
    // Background work can queue more main-queue work, so the loop repeats until a pass leaves
    // nothing due now.
    do {
        queue_->runDue();
        foundation::SerialQueue::waitAllIdle();
    } while (queue_->hasDueWork());
}

void Environment::advance(double seconds) {
    queue_->advance(foundation::seconds(seconds));
    settle();
}

} // namespace test
