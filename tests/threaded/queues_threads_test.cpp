/*
 * Checks the foundation queues across threads: work that a background serial queue hands to the
 * main queue runs there, in the order it was posted, and notification observers can be added and
 * removed while another thread keeps posting.
 */
#include "platform/foundation/main_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/serial_queue.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(QueueThreadsTest, WorkPostedFromABackgroundQueueRunsOnTheMainThread) {
    test::Environment env;
    foundation::SerialQueue queue("test.background");
    std::vector<int> seen;
    for (int i = 0; i < 100; ++i)
        queue.post([&env, &seen, i] {
            // Each background job posts a second job to the main queue; seen must end as 0 to 99,
            // so the hop keeps the posting order.
            env.mainQueue().post([&env, &seen, i] {
                EXPECT_TRUE(env.mainQueue().isCurrent());
                seen.push_back(i);
            });
        });
    env.settle();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

// ThreadSanitizer is the judge here: registrations change while another thread delivers.
TEST(QueueThreadsTest, ObserversComeAndGoWhileAnotherThreadPosts) {
    test::Environment env;
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::atomic<int> delivered{0};
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop)
            center.post("N");
    });
    for (int i = 0; i < 2000; ++i) {
        auto counter = std::make_shared<std::atomic<int>>(0);
        std::weak_ptr<std::atomic<int>> weak = counter;
        // The handler holds only a weak pointer, so a delivery that arrives after the counter is
        // gone counts nothing.
        center.addObserver(counter.get(), "N", nullptr, [weak, &delivered](const auto&) {
            if (auto alive = weak.lock())
                ++*alive, ++delivered;
        });
        center.removeObserver(counter.get());
    }
    stop = true;
    poster.join();
    EXPECT_EQ(center.registrationCount(nullptr), 0u);
}

} // namespace
