/*
 * Exercises the foundation layer: the main queue and timers under a clock that only moves when the
 * test advances it, the conversion of seconds to a saturating Duration, the notification center,
 * URL parsing, opening regular files, whole-text JSON parsing, Date normalisation and its range
 * limits, and file manager reads of paths holding a NUL. Each test that needs the queue or clock
 * builds its own test::Environment, whose advance() runs the queued work that falls due as time
 * moves. The notification center is the shared default instance, so observers are added and posted
 * to within one Environment's lifetime.
 */
#include "platform/foundation/date.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/main_queue.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/regular_file.h"
#include "platform/foundation/timer.h"
#include "platform/foundation/url.h"
#include "platform/foundation/value.h"
#include "support/environment.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using foundation::NotificationCenter;

TEST(MainQueueTest, DelayedWorkRunsInDeadlineOrderWhenTimeAdvances) {
    test::Environment env;
    std::vector<int> order;
    env.mainQueue().postDelayed(foundation::seconds(2), [&] { order.push_back(2); });
    env.mainQueue().postDelayed(foundation::seconds(1), [&] {
        order.push_back(1);
        // Posted from inside the 1 s task, this one is due at 1.5 s, still before the 2 s task, so
        // the same advance runs it between them.
        env.mainQueue().postDelayed(foundation::seconds(0.5), [&] { order.push_back(15); });
    });
    env.mainQueue().post([&] { order.push_back(0); });
    // At 0.9 s no delayed task is due, so only the immediately posted one has run.
    env.advance(0.9);
    EXPECT_EQ(order, (std::vector<int>{0}));
    env.advance(1.1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 15, 2}));
    // The clock ends at 0.9 + 1.1 = 2 s, the end of the advances.
    EXPECT_EQ(env.clock().now(), foundation::seconds(2));
}

TEST(MainQueueTest, ABudgetStopsARunBeforeTheFirstTaskPastIt) {
    {
        test::Environment env;
        int fired = 0;
        // A repeating timer with a zero interval is due again the moment it fires, so only the
        // budget can end this run.
        auto timer = foundation::Timer::scheduled(foundation::Duration::zero(), true, [&] { ++fired; });
        std::size_t budget = 5;
        // runDue takes the budget by reference and counts it down once per task run; false means
        // work was still due when it ran out.
        EXPECT_FALSE(env.mainQueue().runDue(budget)); // the timer is due again at once, for ever
        EXPECT_EQ(fired, 5);
        EXPECT_EQ(budget, 0u);
        timer->invalidate();
    }
    struct Case {
        std::size_t budget;
        bool finished;
        int ran;
        double clockSeconds; // at the end, or at the deadline of the task the budget stopped
    };
    // Tasks are due at 1, 2 and 3 s and the queue is advanced to 5 s. Budget 3 runs all three and
    // finishes, with the clock at 5 s. Budget 2 runs the first two and stops at the 3 s deadline
    // of the third. Budget 0 runs nothing and stops at the first deadline, 1 s. Every case leaves
    // the budget at 0, so finishing is not judged by budget left over.
    for (const auto& c : {Case{3, true, 3, 5}, Case{2, false, 2, 3}, Case{0, false, 0, 1}}) {
        SCOPED_TRACE(c.budget);
        test::Environment env;
        int ran = 0;
        for (double at : {1, 2, 3})
            env.mainQueue().postDelayed(foundation::seconds(at), [&] { ++ran; });
        std::size_t budget = c.budget;
        EXPECT_EQ(env.mainQueue().advance(foundation::seconds(5), budget), c.finished);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(budget, 0u);
        EXPECT_EQ(env.clock().now(), foundation::seconds(c.clockSeconds));
    }
}

TEST(ClockTest, SecondsSaturateWhereTheClockCannotCount) {
    using foundation::Duration;
    struct Case {
        double seconds;
        Duration expected;
    };
    // 9e9 s is 9e18 ns and still fits a signed 64-bit count, whose largest value is about 9.22e18;
    // 1e10 s would be 1e19 ns, so it saturates at max, and likewise at min below. NaN maps to
    // zero, not to either end.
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
    // From 1 s, now plus Duration::max would pass TimePoint::max; the deadline is held at
    // TimePoint::max, which a further 1e6 s of advancing does not reach.
    env.mainQueue().postDelayed(foundation::Duration::max(), [&] { ran = true; });
    env.advance(1e6);
    EXPECT_FALSE(ran);
    // Only an advance to the very end of the clock reaches that deadline, and the clock then
    // stands at TimePoint::max.
    env.mainQueue().advance(foundation::Duration::max());
    EXPECT_TRUE(ran);
    EXPECT_EQ(env.clock().now(), foundation::TimePoint::max());
}

TEST(NotificationCenterTest, SurvivesRemovalDuringPost) {
    test::Environment env;
    auto& center = NotificationCenter::defaultCenter();
    int a = 0, b = 0;
    // The first observer's handler removes the second before the second's turn in that same post,
    // and then removes itself, so the second post reaches nobody.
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
    // Only this post carries the registered sender; a different object does not match.
    center.post("N", sender);
    center.post("N", std::make_shared<foundation::Object>());
    // Once the sender is released, no later object matches it, even one at the same address.
    sender.reset();
    center.post("N", std::make_shared<foundation::Object>()); // may reuse the old address
    // A post with no sender does not reach an observer that named one.
    center.post("N");
    EXPECT_EQ(calls, 1);
}

TEST(URLTest, ParsesOrRejects) {
    struct Case {
        const char* text;
        bool valid;
    };
    // An unencoded space makes the file URL invalid, and an unclosed IPv6 bracket rejects the
    // host, while a bare scheme and a relative path are both accepted.
    for (const auto& c : {Case{"", false}, Case{"https://example.com/a.mp3", true},
                          Case{"file:///tmp/a b", false}, Case{"not a url", false}, Case{"http:", true},
                          Case{"relative/path", true}, Case{"http://[::1", false}}) {
        EXPECT_EQ(foundation::URL::fromString(c.text).has_value(), c.valid) << c.text;
    }
}

TEST(URLTest, FileURLRoundTripsItsPath) {
    auto url = foundation::URL::fileURLWithPath("/tmp/with space/x.bundle");
    // The space is percent-encoded in the string form and decoded again by path(), so parsing the
    // string back gives the same path.
    EXPECT_EQ(url.absoluteString(), "file:///tmp/with%20space/x.bundle");
    EXPECT_EQ(url.path(), "/tmp/with space/x.bundle");
    EXPECT_EQ(url.lastPathComponent(), "x.bundle");
    auto parsed = foundation::URL::fromString(url.absoluteString());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->path(), "/tmp/with space/x.bundle");
}

// A file is opened only when it is a regular one, and otherwise says why not: a missing file is told apart
// from one that is there but cannot be read.
TEST(RegularFileTest, OpensOnlyRegularFilesAndSaysWhyNot) {
    using Failure = foundation::RegularFile::Failure;
    const test::TemporaryDirectory dir;
    const std::string file = dir.writeFile("ok.wav", "x");
    dir.makeDirectory("folder");
    // The link's target does not exist, so opening through the link reports missing, as for an
    // absent file, not notRegular.
    dir.makeSymbolicLink("dangling", dir.pathOf("gone"));
    // A FIFO is made with mkfifo so that a named pipe is among the entries that are not regular.
    ASSERT_EQ(::mkfifo(dir.pathOf("fifo").c_str(), 0600), 0);
    const struct {
        std::string path;
        Failure failure;
    } cases[] = {
        {file, Failure::none},
        {file + std::string("\0.txt", 5), Failure::missing}, // cut at the NUL, it would name ok.wav
        {dir.pathOf("gone"), Failure::missing},
        {dir.pathOf("dangling"), Failure::missing},
        {dir.pathOf("folder"), Failure::notRegular},
        {dir.pathOf("fifo"), Failure::notRegular},
        {"/dev/null", Failure::notRegular},
        {file + "/below", Failure::other},
    };
    for (const auto& c : cases) {
        const auto opened = foundation::RegularFile::open(c.path);
        // The opened result is true exactly when failure() is none.
        EXPECT_EQ(static_cast<bool>(opened), c.failure == Failure::none) << c.path;
        EXPECT_EQ(opened.failure(), c.failure) << c.path;
    }
}

TEST(JsonTest, TheWholeTextIsOneValue) {
    using namespace std::string_literals;
    using foundation::Value;
    struct Case {
        std::string text;
        std::optional<Value> value; // none: malformed
    };
    // More containers side by side than the depth allows one inside the other: each closes before the next.
    std::string siblings = "[{}";
    for (int i = 1; i < 300; ++i)
        siblings += ",{}";
    for (const auto& c : {
             // Three hundred empty objects in one array, each closed before the next opens, so the
             // nesting never goes past two.
             Case{siblings + "]", Value(std::vector<Value>(300, Value::object()))},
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
        // For a malformed text the parsed value must equal a null Value.
        EXPECT_EQ(parsed.value, c.value.value_or(nullptr)) << c.text;
    }
}

TEST(TimerTest, FiresOnTheMainQueueUntilInvalidated) {
    test::Environment env;
    int once = 0, repeating = 0;
    auto single = foundation::Timer::scheduled(foundation::seconds(1), false, [&] { ++once; });
    auto repeated = foundation::Timer::scheduled(foundation::seconds(1), true, [&] { ++repeating; });
    // At 2.5 s the one-shot timer has fired once, at 1 s, and the repeating one at 1 and 2 s.
    env.advance(2.5);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());
    EXPECT_EQ(repeating, 2);
    repeated->invalidate();
    // Ticks due at 3 and 4 s do not happen after invalidate().
    env.advance(2.0);
    EXPECT_EQ(repeating, 2);
}

TEST(DateTest, AFractionOutsideASecondCarriesIntoTheSeconds) {
    using namespace std::chrono_literals;
    struct Case {
        std::chrono::seconds seconds;
        std::chrono::nanoseconds fraction;
        std::chrono::seconds expectedSeconds;
        std::chrono::nanoseconds expectedNanoseconds;
    };
    // The fraction is carried so the nanoseconds end in [0, 1e9): 5 s + 1.5 s gives 6 s + 0.5 s, 5
    // s − 1 ns gives 4 s + 999999999 ns, and 0 s − 1.5 s gives −2 s + 0.5 s, not −1 s − 0.5 s.
    for (const auto& c :
         {Case{5s, 999'999'999ns, 5s, 999'999'999ns}, Case{5s, 1'500ms, 6s, 500ms},
          Case{5s, -1ns, 4s, 999'999'999ns}, Case{0s, -1'500ms, -2s, 500ms}, Case{7s, -2s, 5s, 0ns}}) {
        const foundation::Date date(c.seconds, c.fraction);
        EXPECT_EQ(date.secondsSince1970(), c.expectedSeconds)
            << c.seconds.count() << " s + " << c.fraction.count() << " ns";
        EXPECT_EQ(date.nanoseconds(), c.expectedNanoseconds)
            << c.seconds.count() << " s + " << c.fraction.count() << " ns";
    }
}

// Near the ends of the seconds' range a carry may not fit: the date is refused, never wrapped round.
TEST(DateTest, ADateAtTheEndsOfItsRangeKeepsItsPlaceOrIsRefused) {
    using namespace std::chrono_literals;
    using std::chrono::nanoseconds;
    constexpr auto latest = std::chrono::seconds::max(), earliest = std::chrono::seconds::min();
    struct Case {
        std::chrono::seconds seconds;
        nanoseconds fraction;
        std::optional<std::chrono::seconds> expectedSeconds; // nothing: refused
        nanoseconds expectedNanoseconds = {};
    };
    for (const auto& c : {
             // The largest seconds with the largest in-range fraction are kept as they are.
             Case{latest, 999'999'999ns, latest, 999'999'999ns},
             Case{latest - 1s, 1'999'999'999ns, latest, 999'999'999ns},
             Case{latest, nanoseconds::min(), latest - 9'223'372'037s, 145'224'192ns},
             Case{earliest + 1s, -1ns, earliest, 999'999'999ns},
             Case{earliest, nanoseconds::max(), earliest + 9'223'372'036s, 854'775'807ns},
             Case{latest, 1s, std::nullopt},
             Case{latest - 1s, 2'500ms, std::nullopt},
             Case{latest - 9'223'372'035s, nanoseconds::max(), std::nullopt},
             Case{earliest, -1ns, std::nullopt},
             Case{earliest + 1s, -1'000'000'001ns, std::nullopt},
             Case{earliest + 9'223'372'036s, nanoseconds::min(), std::nullopt},
         }) {
        SCOPED_TRACE(std::to_string(c.seconds.count()) + " s + " + std::to_string(c.fraction.count()) +
                     " ns");
        if (!c.expectedSeconds) {
            // A carry that does not fit throws std::out_of_range instead of wrapping.
            EXPECT_THROW(foundation::Date(c.seconds, c.fraction), std::out_of_range);
            continue;
        }
        const foundation::Date date(c.seconds, c.fraction);
        EXPECT_EQ(date.secondsSince1970(), *c.expectedSeconds);
        EXPECT_EQ(date.nanoseconds(), c.expectedNanoseconds);
    }
}

TEST(FileManagerTest, APathHoldingANulNamesNoFile) {
    // The system would take such a path as ending at the NUL, and name the entry before it.
    test::TemporaryDirectory directory;
    const auto& manager = foundation::FileManager::defaultManager();
    using Read = std::function<bool(const std::string&, foundation::FileError*)>;
    // Each case pairs a path that exists with the call that reads it, so the same checks cover
    // listing a directory and reading a file's attributes.
    const struct {
        std::string path;
        Read read;
    } cases[] = {
        {directory.path(),
         [&](const std::string& path, foundation::FileError* error) {
             return manager.contentsOfDirectoryAtPath(path, error).has_value();
         }},
        {directory.writeFile("ok.wav", "x"),
         [&](const std::string& path, foundation::FileError* error) {
             return manager.attributesOfItemAtPath(path, error).has_value();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The path itself reads, so a failure below comes from the NUL alone.
        ASSERT_TRUE(c.read(c.path, nullptr));
        const std::string withNul = c.path + std::string("\0junk", 5);
        foundation::FileError error;
        EXPECT_FALSE(c.read(withNul, &error));
        EXPECT_EQ(error.code, ENOENT);
        // The description holds the whole path, NUL and suffix included, then the system's text
        // for ENOENT.
        EXPECT_EQ(error.description, withNul + ": " + std::strerror(ENOENT));
        // With no error slot given, the read still fails.
        EXPECT_FALSE(c.read(withNul, nullptr));
    }
}

} // namespace
