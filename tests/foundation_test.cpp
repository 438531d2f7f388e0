#include "platform/foundation/main_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/timer.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "support/environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using foundation::NotificationCenter;

TEST(MainQueueTest, DelayedWorkRunsInDeadlineOrderWhenTimeAdvances) {
    test::Environment env;
    std::vector<int> order;
    env.mainQueue().postDelayed(foundation::seconds(2), [&] { order.push_back(2); });
    env.mainQueue().postDelayed(foundation::seconds(1), [&] {
        order.push_back(1);
        env.mainQueue().postDelayed(foundation::seconds(0.5), [&] { order.push_back(15); });
    });
    env.mainQueue().post([&] { order.push_back(0); });
    env.advance(0.9);
    EXPECT_EQ(order, (std::vector<int>{0}));
    env.advance(1.1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 15, 2}));
    EXPECT_EQ(env.clock().now(), foundation::seconds(2));
}

TEST(ClockTest, SecondsSaturateWhereTheClockCannotCount) {
    using foundation::Duration;
    struct Case {
        double seconds;
        Duration expected;
    };
    for (const auto& c : {Case{1.5, Duration(1'500'000'000)}, Case{-0.25, Duration(-250'000'000)},
                          Case{9e9, Duration(9'000'000'000'000'000'000)}, Case{1e10, Duration::max()},
                          Case{-1e10, Duration::min()}, Case{HUGE_VAL, Duration::max()},
                          Case{-HUGE_VAL, Duration::min()}, Case{NAN, Duration::zero()}}) {
        EXPECT_EQ(foundation::seconds(c.seconds), c.expected) << c.seconds;
    }
}

TEST(MainQueueTest, ADelayPastTheClocksReachWaitsForTheEndOfTimeInsteadOfWrapping) {
    test::Environment env;
    env.advance(1);
    bool ran = false;
    env.mainQueue().postDelayed(foundation::Duration::max(), [&] { ran = true; });
    env.advance(1e6);
    EXPECT_FALSE(ran);
    env.mainQueue().advance(foundation::Duration::max());
    EXPECT_TRUE(ran);
    EXPECT_EQ(env.clock().now(), foundation::TimePoint::max());
}

TEST(NotificationCenterTest, SurvivesRemovalDuringPost) {
    test::Environment env;
    auto& center = NotificationCenter::defaultCenter();
    int a = 0, b = 0;
    center.addObserver(&a, "N", nullptr, [&](const auto&) {
        ++a;
        center.removeObserver(&b);
        center.removeObserver(&a);
    });
    center.addObserver(&b, "N", nullptr, [&](const auto&) { ++b; });
    center.post("N");
    center.post("N");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST(NotificationCenterTest, SenderFilterNeverMatchesAReleasedSender) {
    test::Environment env;
    auto& center = NotificationCenter::defaultCenter();
    auto sender = std::make_shared<foundation::Object>();
    int calls = 0;
    center.addObserver(&calls, "N", sender, [&](const auto&) { ++calls; });
    center.post("N", sender);
    center.post("N", std::make_shared<foundation::Object>());
    sender.reset();
    center.post("N", std::make_shared<foundation::Object>()); // may reuse the old address
    center.post("N");
    EXPECT_EQ(calls, 1);
}

TEST(URLTest, ParsesOrRejects) {
    struct Case {
        const char* text;
        bool valid;
    };
    for (const auto& c : {Case{"", false}, Case{"https://example.com/a.mp3", true},
                          Case{"file:///tmp/a b", false}, Case{"not a url", false}, Case{"http:", true},
                          Case{"relative/path", true}, Case{"http://[::1", false}}) {
        EXPECT_EQ(foundation::URL::fromString(c.text).has_value(), c.valid) << c.text;
    }
}

TEST(URLTest, FileURLRoundTripsItsPath) {
    auto url = foundation::URL::fileURLWithPath("/tmp/with space/x.bundle");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/with%20space/x.bundle");
    EXPECT_EQ(url.path(), "/tmp/with space/x.bundle");
    EXPECT_EQ(url.lastPathComponent(), "x.bundle");
    auto parsed = foundation::URL::fromString(url.absoluteString());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->path(), "/tmp/with space/x.bundle");
}

TEST(JsonTest, TheWholeTextIsOneValue) {
    using namespace std::string_literals;
    using foundation::Value;
    struct Case {
        std::string text;
        std::optional<Value> value; // none: malformed
    };
    for (const auto& c : {
             Case{" {\"a\":\"b\\u0000c\"} \t\r\n", Value{{"a", "b\0c"s}}},
             Case{"{\"a\":1} x", std::nullopt},
             // The parser would stop at a NUL and take the value before it.
             Case{"{\"a\":1}\0garbage"s, std::nullopt},
             Case{"{\"a\":1}\0"s, std::nullopt},
             Case{"\"a\0b\""s, std::nullopt},
         }) {
        const auto parsed = foundation::parseJson(c.text);
        using Outcome = foundation::ParsedJson::Outcome;
        EXPECT_EQ(parsed.outcome, c.value ? Outcome::parsed : Outcome::malformed) << c.text;
        EXPECT_EQ(parsed.value, c.value.value_or(nullptr)) << c.text;
    }
}

TEST(TimerTest, FiresOnTheMainQueueUntilInvalidated) {
    test::Environment env;
    int once = 0, repeating = 0;
    auto single = foundation::Timer::scheduled(foundation::seconds(1), false, [&] { ++once; });
    auto repeated = foundation::Timer::scheduled(foundation::seconds(1), true, [&] { ++repeating; });
    env.advance(2.5);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());
    EXPECT_EQ(repeating, 2);
    repeated->invalidate();
    env.advance(2.0);
    EXPECT_EQ(repeating, 2);
}

} // namespace
