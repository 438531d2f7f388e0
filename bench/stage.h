// What a benchmark of audio player views runs on: a main queue on a manual clock, bound to the benchmark's
// thread, a scripted media backend (items stay loading until told otherwise) and a fresh notification
// centre, installed for as long as the stage lives. Benchmark thread.
#pragma once

#include "platform/foundation/clock.h"
#include "platform/foundation/main_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/scripted_backend.h"

#include <memory>

namespace bench {

struct Stage {
    Stage() {
        foundation::MainQueue::install(queue);
        media::Backend::install(backend);
        foundation::NotificationCenter::resetDefaultCenter();
    }
    ~Stage() {
        media::Backend::install(nullptr);
        foundation::MainQueue::install(nullptr);
    }

    std::shared_ptr<foundation::MainQueue> queue =
        std::make_shared<foundation::MainQueue>(std::make_shared<foundation::ManualClock>());
    std::shared_ptr<media::ScriptedBackend> backend = std::make_shared<media::ScriptedBackend>();
};

} // namespace bench
