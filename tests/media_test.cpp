/*
 * Exercises the media layer: Time conversion, the shared audio session, item status, playback
 * position, seeks, periodic observers, cleanup of timers, and the file backend's probing of real
 * files. MediaTest installs a scripted backend for each test. On teardown it uninstalls the
 * backend and resets the shared audio session, so no state carries into the next test. Tests that
 * need outcomes driven by files install a FileBackend over the scripted one. Tests move time with
 * env.settle() and env.advance() and assert before and after each step, which pins down the turn
 * on which each event lands.
 */
#include "platform/foundation/notification_center.h"
#include "platform/foundation/serial_queue.h"
#include "platform/media/audio_session.h"
#include "platform/media/file_backend.h"
#include "platform/media/player.h"
#include "platform/media/scripted_backend.h"
#include "support/environment.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using media::ItemStatus;
using media::Time;

// A fresh main queue, notification centre and audio session, and a scripted backend unless a test installs
// another.
class MediaTest : public ::testing::Test {
  protected:
    // Installed before the test body runs, so every Player::create in a test hands its item to
    // this backend, which backend->lastItem() depends on.
    MediaTest() { media::Backend::install(backend); }
    // Uninstalling the backend and resetting the shared session keeps the next test from seeing
    // this test's active state, category or injected failures.
    ~MediaTest() override {
        media::Backend::install(nullptr);
        media::AudioSession::resetSharedInstance();
    }

    // The item is made ready with the given length at timescale 600 straight after the player
    // exists, so tests can play or seek at once.
    std::shared_ptr<media::Player> readyPlayer(double durationSeconds) {
        auto item =
            media::PlayerItem::create(media::Asset::create(*foundation::URL::fromString("https://x/a.mp3")));
        auto player = media::Player::create(item);
        item->becomeReady(Time::fromSeconds(durationSeconds, 600));
        return player;
    }

    test::Environment env;
    std::shared_ptr<media::ScriptedBackend> backend = std::make_shared<media::ScriptedBackend>();
};

TEST(MediaTimeTest, FromSecondsAndBack) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        double seconds;
        std::int32_t timescale;
        bool valid;
        std::int64_t value;
        std::int32_t expectedTimescale;
        double back; // NaN: not a number
    };
    // 30 s at timescale 600 is 18000 ticks, and 0.0004 s is 0.24 ticks, which rounds to 0. 1e10 s
    // at 1e9 would be 1e19 ticks, past the int64 maximum of about 9.22e18, so a coarser timescale
    // is picked and only the seconds are checked.
    const Case cases[] = {
        {30, 600, true, 18000, 600, 30},
        {0.1, 1'000'000'000, true, 100'000'000, 1'000'000'000, 0.1},
        {-2.5, 2, true, -5, 2, -2.5},
        {0.0004, 600, true, 0, 600, 0},          // rounds to the nearest tick
        {1e10, 1'000'000'000, true, 0, 0, 1e10}, // too large for 64 bits at that timescale: coarser
        {nan, 600, false, 0, 0, nan},
        {1, 0, false, 0, 0, nan},
        {inf, 600, true, 0, 0, inf},
        {-inf, 600, true, 0, 0, -inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const Time time = Time::fromSeconds(c.seconds, c.timescale);
        EXPECT_EQ(time.isValid(), c.valid);
        // An expectedTimescale of 0 marks cases whose value and timescale are not pinned down;
        // only validity and seconds are checked for them.
        if (c.expectedTimescale) {
            EXPECT_EQ(time.value(), c.value);
            EXPECT_EQ(time.timescale(), c.expectedTimescale);
        }
        if (std::isnan(c.back)) {
            EXPECT_TRUE(std::isnan(time.seconds()));
        } else {
            EXPECT_DOUBLE_EQ(time.seconds(), c.back);
        }
    }
    // Indefinite counts as valid but not numeric, and it has no seconds value.
    EXPECT_TRUE(Time::indefinite().isValid());
    EXPECT_TRUE(std::isnan(Time::indefinite().seconds()));
    EXPECT_FALSE(Time::indefinite().isNumeric());
    // Printed with three decimals, even after the timescale was made coarser.
    EXPECT_EQ(Time::fromSeconds(1e10, 1'000'000'000).description(), "10000000000.000");
}

TEST_F(MediaTest, DeactivationIsRefusedWhilePlayingAndFailuresAreInjectedPerKind) {
    auto session = media::AudioSession::sharedInstance();
    EXPECT_EQ(session, media::AudioSession::sharedInstance());
    // setActive returns an error only on failure, so an empty result means success.
    ASSERT_FALSE(session->setActive(true, 1));

    auto player = readyPlayer(10);
    player->play();
    // Cleared so that only the trace line of the refused deactivation is compared.
    env.trace.clear();
    // Deactivating while a player plays is refused: the session stays active and the refusal is
    // traced with its error text.
    const auto refused = session->setActive(false, 1);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->description().empty());
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(env.trace.lines(), (std::vector<std::string>{"audio-session: deactivate options=1 -> error " +
                                                           refused->description()}));
    player->pause();
    // Once the player is paused, the same request succeeds.
    EXPECT_FALSE(session->setActive(false, 1));
    EXPECT_FALSE(session->isActive());

    using Failure = media::AudioSession::Failure;
    struct Case {
        std::vector<Failure> failures; // set in this order
        bool activateFails, deactivateFails, categoryFails;
    };
    // Failures are set in the listed order and accumulate, so activate plus category makes both
    // fail. Setting none after activate leaves nothing failing.
    for (const auto& c :
         {Case{{Failure::activate}, true, false, false}, Case{{Failure::deactivate}, false, true, false},
          Case{{Failure::category}, false, false, true},
          Case{{Failure::activate, Failure::category}, true, false, true},
          Case{{Failure::activate, Failure::none}, false, false, false}}) {
        SCOPED_TRACE(c.failures.size());
        // Each case gets a fresh shared instance, so failures from the previous case do not carry
        // over.
        media::AudioSession::resetSharedInstance();
        auto fresh = media::AudioSession::sharedInstance();
        for (const auto failure : c.failures)
            fresh->setFailure(failure);
        EXPECT_EQ(
            fresh->setCategory(media::AVAudioSessionCategoryPlayback, media::AVAudioSessionModeDefault, 5)
                .has_value(),
            c.categoryFails);
        // A refused category change leaves the fresh session's ambient category in place.
        EXPECT_EQ(fresh->category(), c.categoryFails ? media::AVAudioSessionCategoryAmbient
                                                     : media::AVAudioSessionCategoryPlayback);
        EXPECT_EQ(fresh->setActive(true, 1).has_value(), c.activateFails);
        EXPECT_EQ(fresh->isActive(), !c.activateFails);
        EXPECT_EQ(fresh->setActive(false, 1).has_value(), c.deactivateFails);
        // After both calls the session is active only if activation succeeded and deactivation was
        // refused.
        EXPECT_EQ(fresh->isActive(), !c.activateFails && c.deactivateFails);
    }
}

TEST_F(MediaTest, StatusChangesOnALaterTurnAfterTheLatencyNeverInsideCreation) {
    // Replaces the scripted backend. Outcomes now come from declared URLs, and an undeclared URL
    // that is not a file fails.
    auto files = std::make_shared<media::FileBackend>();
    media::Backend::install(files);
    files->declare("https://x/a.mp3", media::SourceOutcome::ready(Time::fromSeconds(2, 600)));
    files->declare("https://x/b.mp3", media::SourceOutcome::ready(Time::indefinite()));

    auto first =
        media::PlayerItem::create(media::Asset::create(*foundation::URL::fromString("https://x/a.mp3")));
    int changes = 0;
    auto observation = first->observeStatus([&] { ++changes; });
    // Straight after creation the status is still unknown and no observer has run; even with no
    // latency, the change waits for a later turn.
    EXPECT_EQ(first->status(), ItemStatus::unknown);
    EXPECT_FALSE(first->duration().isValid());
    env.settle();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(first->status(), ItemStatus::readyToPlay);
    EXPECT_EQ(first->duration(), Time::fromSeconds(2, 600));

    // From here on, each new item resolves 1.5 s after it is created.
    files->setLatency(foundation::seconds(1.5));
    auto second =
        media::PlayerItem::create(media::Asset::create(*foundation::URL::fromString("https://x/b.mp3")));
    auto third =
        media::PlayerItem::create(media::Asset::create(*foundation::URL::fromString("https://x/c.mp3")));
    int secondChanges = 0, thirdChanges = 0;
    auto secondObservation = second->observeStatus([&] { ++secondChanges; });
    auto thirdObservation = third->observeStatus([&] { ++thirdChanges; });
    // Invalidated before anything resolves, so the third item's failure reaches no callback.
    thirdObservation.invalidate();
    // At 1.4 s nothing has resolved yet; the next 0.1 s reaches the 1.5 s latency.
    env.advance(1.4);
    EXPECT_EQ(secondChanges, 0);
    env.advance(0.1);
    EXPECT_EQ(secondChanges, 1);
    // b.mp3 was declared with an indefinite duration, and the item keeps it.
    EXPECT_TRUE(second->duration().isIndefinite());
    EXPECT_EQ(third->status(), ItemStatus::failed); // undeclared and not a file
    EXPECT_EQ(thirdChanges, 0);
}

TEST_F(MediaTest, PositionAdvancesOnlyWhilePlayingAndReadyAndTheEndStopsThePlayer) {
    auto item =
        media::PlayerItem::create(media::Asset::create(*foundation::URL::fromString("https://x/a.mp3")));
    auto player = media::Player::create(item);
    // Creating the player hands its item to the installed backend and links the item back to the
    // player.
    EXPECT_EQ(backend->lastItem(), item);
    EXPECT_EQ(item->player(), player);
    std::vector<double> ends;
    // Keyed on this and on this item alone; it records the position at which the end was reached.
    foundation::NotificationCenter::defaultCenter().addObserver(
        this, media::AVPlayerItemDidPlayToEndTimeNotification, item,
        [&](const foundation::Notification&) { ends.push_back(player->currentTime().seconds()); });

    // play() is accepted before the item is ready, but the position holds at 0 for the whole
    // second.
    player->play();
    env.advance(1);
    EXPECT_EQ(player->currentTime().seconds(), 0); // still loading
    item->becomeReady(Time::fromSeconds(2, 600));
    // 0.5 s of playback followed by 5 s paused leaves the position at 0.5.
    env.advance(0.5);
    player->pause();
    env.advance(5);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 0.5);
    player->play();
    // Playback resumes at 0.5 and reaches 1.9 after 1.4 s, short of the 2 s end. The next 0.2 s
    // crosses it, and the end is reported once at exactly 2, not at 2.1.
    env.advance(1.4);
    EXPECT_TRUE(ends.empty());
    env.advance(0.2);
    EXPECT_EQ(ends, (std::vector<double>{2}));
    // Reaching the end stops the player and removes it from the count of playing players.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(media::Player::playingCount(), 0);
    // The observer is removed before the locals its lambda captured go out of scope.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(MediaTest, AnItemWithNothingToPlayEndsAtZeroOnTheTurnAfterPlay) {
    // 1e-300 s rounds to 0 at the item's timescale; a negative length leaves nothing to play either.
    for (double seconds : {0.0, 1e-300, -5.0}) {
        SCOPED_TRACE(seconds);
        auto player = readyPlayer(seconds);
        std::vector<double> ends;
        foundation::NotificationCenter::defaultCenter().addObserver(
            this, media::AVPlayerItemDidPlayToEndTimeNotification, player->currentItem(),
            [&](const foundation::Notification&) { ends.push_back(player->currentTime().seconds()); });
        player->play();
        // play() does not post the end itself; the end arrives on the next turn.
        EXPECT_TRUE(ends.empty());
        env.settle();
        EXPECT_EQ(ends, (std::vector<double>{0}));
        EXPECT_FALSE(player->isPlaying());
        EXPECT_EQ(media::Player::playingCount(), 0);
        // Removed in each iteration, because the lambda captures this iteration's player and ends.
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
    }
}

TEST_F(MediaTest, SeeksCompleteOnALaterTurnAndMoveOnlyWhenFinished) {
    auto player = readyPlayer(60);
    std::vector<bool> completions;
    // The completion is not called inside seek().
    player->seek(Time::fromSeconds(30, 600), [&](bool finished) { completions.push_back(finished); });
    EXPECT_TRUE(completions.empty());
    // Turned off around the second seek only, so that seek reports false and the position stays
    // where the first seek put it.
    backend->setSeeksFinish(false);
    player->seek(Time::fromSeconds(10, 600), [&](bool finished) { completions.push_back(finished); });
    backend->setSeeksFinish(true);
    // A NaN time is invalid, so this seek also reports false even though seeks finish again.
    player->seek(Time::fromSeconds(std::nan(""), 600),
                 [&](bool finished) { completions.push_back(finished); });
    env.settle();
    // Completions arrive in the order the seeks were made.
    EXPECT_EQ(completions, (std::vector<bool>{true, false, false}));
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 30);
    // Read straight after the call with no settle, the position already shows the clamp to the 60
    // s duration; the seek below zero clamps to 0.
    player->seek(Time::fromSeconds(99, 600), nullptr);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 60); // clamped to the duration
    player->seek(Time::fromSeconds(-1, 600), nullptr);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 0);
    // Lets any work the last two seeks scheduled run before teardown.
    env.settle();
}

TEST_F(MediaTest, PeriodicObserverTicksWhilePlayingAndAReleasedPlayerDeliversNothing) {
    auto player = readyPlayer(100);
    foundation::SerialQueue background("ticks");
    std::vector<double> mainTicks;
    // Atomic because its callback runs on the background queue rather than the main one.
    std::atomic<int> backgroundTicks = 0;
    // A 0.1 s interval, expressed at nanosecond timescale.
    player->addPeriodicTimeObserver(Time::fromSeconds(0.1, 1'000'000'000), env.mainQueue(),
                                    [&](Time t) { mainTicks.push_back(t.seconds()); });
    const auto token = player->addPeriodicTimeObserver(Time::fromSeconds(0.1, 1'000'000'000), background,
                                                       [&](Time) { ++backgroundTicks; });
    env.advance(1);
    EXPECT_TRUE(mainTicks.empty()); // not playing
    player->play();
    // 0.25 s of play passes the ticks at 0.1 and 0.2: two on each queue, the last one at 0.2.
    env.advance(0.25);
    EXPECT_EQ(mainTicks.size(), 2u);
    EXPECT_DOUBLE_EQ(mainTicks.back(), 0.2);
    EXPECT_EQ(backgroundTicks, 2);
    // Only the background observer is removed, so the main observer ticks again at 0.3.
    player->removeTimeObserver(token);
    env.advance(0.1);
    EXPECT_EQ(mainTicks.size(), 3u);
    EXPECT_EQ(backgroundTicks, 2);

    // The main observer's token was never kept, so releasing the player is the only thing that
    // stops it; no tick comes in the second that follows.
    player.reset();
    env.advance(1);
    EXPECT_EQ(mainTicks.size(), 3u);
    EXPECT_EQ(media::Player::playingCount(), 0);
}

// A released item or player leaves none of its timers on the main queue, however far off they were: a status
// change after a latency, the end of a long item, the next tick.
TEST_F(MediaTest, WhatIsReleasedLeavesNoTimersOnTheMainQueue) {
    auto files = std::make_shared<media::FileBackend>();
    media::Backend::install(files);
    const auto url = *foundation::URL::fromString("https://x/long.mp3");
    files->declare(url.absoluteString(), media::SourceOutcome::ready(Time::fromSeconds(1'000'000, 600)));
    // With a 5 s latency, each item's status change is still far off when the item is released.
    files->setLatency(foundation::seconds(5));
    // Each item is a temporary released at the end of its statement, and the assert below requires
    // that its pending status timer goes with it.
    for (int i = 0; i < 10; ++i)
        media::PlayerItem::create(media::Asset::create(url));
    EXPECT_EQ(env.mainQueue().pendingCount(), 0u);

    // No latency now, so settling makes the player's item ready at once.
    files->setLatency(foundation::Duration::zero());
    auto player = media::Player::create(media::PlayerItem::create(media::Asset::create(url)));
    env.settle();
    player->addPeriodicTimeObserver(Time::fromSeconds(0.1, 1'000'000'000), env.mainQueue(), [](Time) {});
    // Repeated play and pause must cancel the timers each play scheduled, not pile them up.
    for (int i = 0; i < 10; ++i) {
        player->play();
        player->pause();
    }
    player->play();
    EXPECT_EQ(env.mainQueue().pendingCount(), 2u); // the end of the item and the next tick

    player.reset();
    // Releasing the player removes both the end timer and the tick timer.
    EXPECT_EQ(env.mainQueue().pendingCount(), 0u);
}

// A temporary directory with real WAV and FLAC files, truncated copies, a text file, a subdirectory and a
// FIFO.
class ProbeFiles {
  public:
    ProbeFiles() {
        dir.makeDirectory("folder");
        writeTone("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        writeTone("tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        dir.writeFile("notes.txt", "not audio at all\n");
        // A FIFO named like a WAV file, so the extension alone cannot tell it apart from tone.wav.
        EXPECT_EQ(::mkfifo(dir.pathOf("pipe.wav").c_str(), 0600), 0);
    }

    std::string url(const std::string& name) const {
        // The absolute file URL of a name inside the temporary directory.
        return foundation::URL::fileURLWithPath(dir.pathOf(name)).absoluteString();
    }

    const test::TemporaryDirectory dir;

  private:
    // 1.5 s at 8 kHz, and a copy cut short ("cut-" + name).
    void writeTone(const std::string& name, int format) {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = format;
        SNDFILE* file = sf_open(dir.pathOf(name).c_str(), SFM_WRITE, &info);
        // If the open fails, the test is marked failed and the remaining files are still made.
        if (!file) {
            ADD_FAILURE() << name << ": " << sf_strerror(nullptr);
            return;
        }
        // 12000 mono samples at 8000 Hz give the 1.5 s the probe test expects; an amplitude of
        // 3000 stays well inside the 16-bit range.
        std::vector<short> samples(12000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<short>(3000 * std::sin(i * 0.3));
        sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
        // The cut copy keeps the first third of the written file's bytes.
        std::filesystem::copy_file(dir.pathOf(name), dir.pathOf("cut-" + name));
        std::filesystem::resize_file(dir.pathOf("cut-" + name),
                                     std::filesystem::file_size(dir.pathOf(name)) / 3);
    }
};

// How many descriptors the process holds open.
std::size_t openDescriptors() {
    // Counts the entries under /proc/self/fd. The iterator's own descriptor is among them, but it
    // is counted in both measurements, so comparing them still holds.
    const std::filesystem::directory_iterator entries("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST(FileBackendTest, ProbesAudioFilesAndFailsEverythingElseWithoutWaitingOrReading) {
    ProbeFiles files;
    // The FIFO held open at both ends with bytes waiting: a probe that opened it to read, which with no
    // writer would wait for ever, would take some of them.
    const int fifo = ::open(files.dir.pathOf("pipe.wav").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    // Opened read-write and non-blocking, so the FIFO has a writer and the open returns at once;
    // the 4096 bytes written next stay queued until something reads them.
    const std::string waiting(4096, '\0');
    ASSERT_EQ(::write(fifo, waiting.data(), waiting.size()), static_cast<ssize_t>(waiting.size()));
    struct Case {
        std::string url;
        ItemStatus status;
        double seconds;
    };
    const Case cases[] = {
        {files.url("tone.wav"), ItemStatus::readyToPlay, 1.5},
        {files.url("tone.flac"), ItemStatus::readyToPlay, 1.5},
        {files.url("tone.wav") + "%00.txt", ItemStatus::failed, 0}, // names no file, not tone.wav
        {files.url("cut-tone.wav"), ItemStatus::failed, 0},
        {files.url("cut-tone.flac"), ItemStatus::failed, 0},
        {files.url("notes.txt"), ItemStatus::failed, 0},
        {files.url("folder"), ItemStatus::failed, 0},
        {files.url("pipe.wav"), ItemStatus::failed, 0},
        {"file:///dev/null", ItemStatus::failed, 0},
        {files.url("missing.wav"), ItemStatus::failed, 0},
        {"https://example.com/tone.wav", ItemStatus::failed, 0},
    };
    // Counted once the cases are built and before any probe, so only descriptors a probe leaves
    // open change the total.
    const std::size_t openBefore = openDescriptors();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // probe is called directly, with no item or queue, so its outcome can be read at once.
        const auto outcome = media::FileBackend::probe(*foundation::URL::fromString(c.url));
        EXPECT_EQ(outcome.status, c.status);
        // Duration is checked only for files that load.
        if (c.status == ItemStatus::readyToPlay) {
            EXPECT_DOUBLE_EQ(outcome.duration.seconds(), c.seconds);
        }
    }
    EXPECT_EQ(openDescriptors(), openBefore); // every descriptor a probe opened is closed again
    std::string left(waiting.size() + 1, 'x');
    // A buffer one byte larger than what was written still reads exactly 4096, so no probe
    // consumed any of the queued bytes.
    EXPECT_EQ(::read(fifo, left.data(), left.size()), static_cast<ssize_t>(waiting.size()));
    ::close(fifo);
}

} // namespace
