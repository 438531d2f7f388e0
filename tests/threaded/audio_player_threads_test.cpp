// Audio player views receiving outside notifications and seek completions on a second thread: the view work
// reaches the main thread, and every other view has paused before the view that starts plays. And stopAll
// from the runtime's thread through the module's queue to the main queue; and the tests' post recorders
// going while another thread posts.
#include "audio/audio_player_notifications.h"
#include "audio/audio_player_view.h"
#include "platform/foundation/console.h"
#include "platform/foundation/serial_queue.h"
#include "platform/ui/application_notifications.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using foundation::Value;
using test::AudioFixture;

void onSecondThread(const std::function<void()>& work) {
    std::thread(work).join();
}

// Records the thread of every "player: ..." trace line, that is of every call a player receives.
class PlayerCallThreads {
  public:
    PlayerCallThreads() {
        foundation::Trace::setSink([this](const std::string& line) {
            if (!line.starts_with("player: "))
                return;
            std::lock_guard lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
        });
    }
    ~PlayerCallThreads() { foundation::Trace::setSink(nullptr); }

    std::vector<std::thread::id> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::thread::id> threads_;
};

struct PauseEvent {
    const char* name;
    std::function<void()> post;
};

class AudioPlayerThreadsTest : public ::testing::TestWithParam<PauseEvent> {
  protected:
    AudioFixture audio;
};

TEST_P(AudioPlayerThreadsTest, APauseEventFromAnotherThreadPausesOnTheMainThread) {
    auto view = audio.makeView();
    audio.play(*view);
    PlayerCallThreads calls;

    onSecondThread(GetParam().post);
    EXPECT_EQ(view->state(), PlayerState::playing()); // nothing touched on the posting thread
    EXPECT_TRUE(calls.threads().empty());
    audio.env.settle();

    EXPECT_EQ(view->state(), PlayerState::paused());
    ASSERT_FALSE(calls.threads().empty());
    for (const auto& thread : calls.threads())
        EXPECT_EQ(thread, std::this_thread::get_id());
}

INSTANTIATE_TEST_SUITE_P(
    Events, AudioPlayerThreadsTest,
    ::testing::Values(
        PauseEvent{"InterruptionBegan",
                   [] {
                       media::AudioSession::sharedInstance()->postInterruption(
                           Value{{"AVAudioSessionInterruptionTypeKey", 1u}});
                   }},
        PauseEvent{"RouteChange",
                   [] {
                       media::AudioSession::sharedInstance()->postRouteChange(
                           Value{{"AVAudioSessionRouteChangeReasonKey", 2u}});
                   }},
        PauseEvent{"Background",
                   [] {
                       foundation::NotificationCenter::defaultCenter().post(
                           "UIApplicationDidEnterBackgroundNotification");
                   }},
        PauseEvent{"StopOthers",
                   [] { foundation::NotificationCenter::defaultCenter().post(StopOtherAudioPlayers); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioPlayerThreadsResumeTest, EveryOtherViewHasPausedBeforeAResumingViewPlays) {
    AudioFixture audio;
    std::vector<std::shared_ptr<AudioPlayerView>> views;
    for (int i = 0; i < 3; ++i) {
        views.push_back(audio.makeView());
        audio.play(*views.back());
    }
    onSecondThread([] {
        media::AudioSession::sharedInstance()->postInterruption(
            Value{{"AVAudioSessionInterruptionTypeKey", 1u}});
    });
    audio.env.settle();
    // Registered after the views: runs once every other view has handled the post, before the poster plays.
    std::vector<int> playingAtPost;
    std::vector<std::thread::id> postThreads;
    foundation::NotificationCenter::defaultCenter().addObserver(
        &playingAtPost, StopOtherAudioPlayers, nullptr, [&](const foundation::Notification&) {
            playingAtPost.push_back(media::Player::playingCount());
            postThreads.push_back(std::this_thread::get_id());
        });

    onSecondThread([] {
        media::AudioSession::sharedInstance()->postInterruption(
            Value{{"AVAudioSessionInterruptionTypeKey", 0u}, {"AVAudioSessionInterruptionOptionKey", 1u}});
    });
    EXPECT_TRUE(playingAtPost.empty());
    audio.env.settle();

    EXPECT_EQ(playingAtPost, (std::vector<int>{0, 0, 0}));
    for (const auto& thread : postThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(media::Player::playingCount(), 1);
    EXPECT_EQ(views.back()->state(), PlayerState::playing());
    foundation::NotificationCenter::defaultCenter().removeObserver(&playingAtPost);
}

TEST(AudioPlayerThreadsSeekTest, ASeekCompletionFromAnotherThreadResumesOnTheMainThread) {
    AudioFixture audio;
    auto view = audio.makeView();
    audio.play(*view);
    // The player hands its completion to whichever main queue is installed when the seek is asked; a queue
    // run by a second thread makes that thread the one the completion arrives on.
    std::shared_ptr<foundation::Clock> clock(std::shared_ptr<void>(), &audio.env.clock());
    auto elsewhere = std::make_shared<foundation::MainQueue>(clock);
    std::shared_ptr<foundation::MainQueue> main(std::shared_ptr<void>(), &audio.env.mainQueue());
    foundation::MainQueue::install(elsewhere);
    view->seekGesture()->simulateTap(*view->progressContainer(), {104, 22});
    foundation::MainQueue::install(main);
    PlayerCallThreads calls;

    onSecondThread([&] {
        elsewhere->bindToCurrentThread();
        EXPECT_EQ(elsewhere->runDue(), 1u);
    });
    EXPECT_FALSE(view->player()->isPlaying());
    EXPECT_EQ(view->progressBar()->progress(), 0.0f);
    audio.env.settle();

    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.5f);
    EXPECT_TRUE(view->player()->isPlaying());
    ASSERT_EQ(calls.threads().size(), 1u); // the play
    EXPECT_EQ(calls.threads()[0], std::this_thread::get_id());
}

using AudioPlayerStopAllThreadsTest = test::AudioRuntimeTest;

TEST_F(AudioPlayerStopAllThreadsTest, StopAllPostsOnceOnTheMainQueueWithNoSenderAndPausesEveryView) {
    auto first = audio.makeView();
    auto second = audio.makeView();
    auto idle = audio.makeView();
    audio.play(*first);
    audio.play(*second);
    audio.clearPosts();
    std::thread::id postedOn;
    foundation::NotificationCenter::defaultCenter().addObserver(
        &postedOn, StopOtherAudioPlayers, nullptr,
        [&](const foundation::Notification&) { postedOn = std::this_thread::get_id(); });

    bridge->callMethod("AudioPlayerModule", "stopAll", Value::array(), nullptr);
    foundation::SerialQueue::waitAllIdle();
    EXPECT_TRUE(audio.posts().empty()); // the call returned before the post
    audio.env.settle();

    auto posts = audio.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, StopOtherAudioPlayers);
    EXPECT_EQ(posts[0].sender, nullptr);
    EXPECT_FALSE(posts[0].userInfo);
    EXPECT_EQ(postedOn, std::this_thread::get_id());
    EXPECT_EQ(first->state(), PlayerState::paused());
    EXPECT_EQ(second->state(), PlayerState::paused()); // the latest to start is no exception
    EXPECT_EQ(idle->state(), PlayerState::idle());
    foundation::NotificationCenter::defaultCenter().removeObserver(&postedOn);
}

// ThreadSanitizer and AddressSanitizer are the judges: a post under way on the other thread can still call a
// recorder's handler after the recorder has removed its registrations and gone.
TEST(AudioPlayerThreadsRecorderTest, RecordersComeAndGoWhileAnotherThreadPosts) {
    test::Environment env;
    std::atomic<bool> stop{false};
    std::thread poster([&stop] {
        while (!stop)
            foundation::NotificationCenter::defaultCenter().post(StopOtherAudioPlayers);
    });
    for (int round = 0; round < 2000; ++round) {
        auto recorder = std::make_unique<test::PostRecorder>();
        while (recorder->posts().empty()) // the other thread is posting to it
            std::this_thread::yield();
        recorder.reset();
    }
    stop = true;
    poster.join();
}

} // namespace
