// Audio player views and the events that do not come from their own controls: pause events, the end of an
// interruption, route changes, other players starting; and the view's teardown.
#include "audio/audio_player_notifications.h"
#include "audio/audio_player_view.h"
#include "platform/ui/application_notifications.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using foundation::Value;
using media::Time;
using test::AudioCaseTest;
using test::AudioFixture;

// Keys of the userInfo dictionaries posted below. The view reads entries under these names, so the
// tables build each case's dictionary from them rather than from other spellings.
constexpr char typeKey[] = "AVAudioSessionInterruptionTypeKey";
constexpr char optionKey[] = "AVAudioSessionInterruptionOptionKey";
constexpr char reasonKey[] = "AVAudioSessionRouteChangeReasonKey";

// ---- Pause events, by the view's state before them

struct PauseEvent {
    // Joined into the gtest parameter name, so it may hold only letters, digits and underscores.
    const char* name;
    // Posts synchronously. Any work the view queues in response runs only when the test settles
    // the environment.
    std::function<void()> post;
};

// Five ways a view is told to pause. The teardown test reuses the same list to show that none of
// them reaches a destroyed view.
const PauseEvent pauseEvents[] = {
    {"InterruptionBegan",
     [] {
         // Same type value as the interruption case named Began, which pauses a playing view.
         media::AudioSession::sharedInstance()->postInterruption(Value{{typeKey, 1u}});
     }},
    {"OldDeviceUnavailable",
     [] {
         // Same reason value as the route-change case OldDeviceUnavailable, the only reason that
         // pauses.
         media::AudioSession::sharedInstance()->postRouteChange(Value{{reasonKey, 2u}});
     }},
    {"EnterBackground",
     [] {
         // The background notification pauses, and the later test shows that coming back to the
         // foreground resumes nothing.
         foundation::NotificationCenter::defaultCenter().post(
             ui::UIApplicationDidEnterBackgroundNotification);
     }},
    {"StopAllWithoutSender",
     [] { foundation::NotificationCenter::defaultCenter().post(StopOtherAudioPlayers); }},
    {"StopOthersFromAnotherView",
     [] {
         // The sender is a freshly made view that none of the cases holds, so no view under test
         // is spared.
         foundation::NotificationCenter::defaultCenter().post(StopOtherAudioPlayers,
                                                              AudioPlayerView::create(ui::Rect{}));
     }},
};

// What each starting state is expected to show once a pause event has been posted and settled.
enum class Outcome {
    unchanged,
    paused,
    stopsWaiting, // no player to pause, but the intent to play goes: the pending retry shows idle
};

// A starting state, the steps that reach it on a fresh view, and the outcome a pause event gives
// it.
struct Before {
    const char* name;
    std::function<void(AudioFixture&, AudioPlayerView&)> reach;
    Outcome outcome;
};

// A one-tap Loading view already holds a player, since the paused checks dereference it.
// WaitingToRetry and FailedAfterGivingUp come from fixture helpers.
const Before befores[] = {
    {"New", [](AudioFixture&, AudioPlayerView&) {}, Outcome::unchanged},
    {"Loading", [](AudioFixture& audio, AudioPlayerView& view) { audio.tap(view); }, Outcome::paused},
    {"Playing",
     [](AudioFixture& audio, AudioPlayerView& view) {
         // Two seconds of playback give a non-zero current time, so the check that the pause saves
         // the position is not trivially met by zero.
         audio.play(view);
         audio.env.advance(2.0);
     },
     Outcome::paused},
    {"Paused",
     [](AudioFixture& audio, AudioPlayerView& view) {
         audio.play(view);
         audio.env.advance(2.0);
         // Pauses at 2 s. A second pause event must leave the saved position at the same 2 s.
         audio.tap(view);
     },
     Outcome::paused},
    {"WaitingToRetry", &AudioFixture::waitToRetry, Outcome::stopsWaiting},
    {"FailedAfterGivingUp", &AudioFixture::giveUp, Outcome::paused},
};

using AudioPlayerPauseEventTest = AudioCaseTest<std::tuple<Before, PauseEvent>>;

// Runs for every pair of starting state and pause event, six by five, thirty cases.
TEST_P(AudioPlayerPauseEventTest, PausesAViewThatHoldsAPlayerAndStopsOneWaitingToRetry) {
    const auto& [before, event] = GetParam();
    auto view = audio.makeView();
    before.reach(audio, *view);
    // Snapshots taken before the event, used to show that the event changed only what the outcome
    // allows.
    const PlayerState state = view->state();
    // A view that never loaded has no player, and zero stands for its position.
    const auto time = view->player() ? view->player()->currentTime() : Time::zero();
    const std::size_t loads = audio.backend->itemCount();
    // Clearing the posts and the trace leaves only what the event itself causes.
    audio.clearPosts();
    audio.env.trace.clear();

    event.post();
    // Settling runs the work the post queued. Without it the checks would see the view before it
    // reacted.
    audio.env.settle();

    switch (before.outcome) {
    case Outcome::paused:
        EXPECT_EQ(view->state(), PlayerState::paused());
        EXPECT_FALSE(view->isPlaying());
        EXPECT_FALSE(view->player()->isPlaying());
        // The pause records the time at which it happened, e.g. 2 s for Playing and Paused.
        EXPECT_EQ(view->lastPlaybackTime(), time);
        EXPECT_FALSE(view->loadingIndicator()->isAnimating());
        EXPECT_FALSE(view->playButton()->isHidden());
        // The play image shows that the button offers play again after the pause.
        EXPECT_EQ(view->playButton()->imageForState(ui::ControlState::normal)->name(), "play.fill");
        break;
    case Outcome::unchanged:
    // A waiting view looks the same right after the event. Its change shows only when the pending
    // retry runs, checked below.
    case Outcome::stopsWaiting:
        // Nothing else changes: no state, no display, no saved position, no platform call.
        EXPECT_EQ(view->state(), state);
        EXPECT_FALSE(view->isPlaying());
        // Zero because none of these views has played.
        EXPECT_EQ(view->lastPlaybackTime(), Time::zero());
        EXPECT_TRUE(audio.traceOf("player").empty());
        EXPECT_TRUE(audio.sessionCalls().empty());
        break;
    }
    // No pause event, from any state, makes the view report a failed load.
    EXPECT_TRUE(audio.posts(AudioLoadingFailed).empty());
    // Cleared again so the check after the next second sees only what that second produces.
    audio.clearPosts();

    // A pending retry finds the view no longer playing: it shows idle and loads nothing, so nothing plays.
    audio.env.advance(1.0);
    // An unchanged item count means the retry, if one was pending, started no new load.
    EXPECT_EQ(audio.backend->itemCount(), loads);
    EXPECT_TRUE(audio.posts().empty());
    // Only the view that was waiting changes. It shows idle with the play image, and its retry
    // count stays at 1, so no further attempt was counted.
    if (before.outcome == Outcome::stopsWaiting) {
        EXPECT_EQ(view->state(), PlayerState::idle());
        EXPECT_FALSE(view->loadingIndicator()->isAnimating());
        EXPECT_EQ(view->playButton()->imageForState(ui::ControlState::normal)->name(), "play.fill");
        EXPECT_EQ(view->retryCount(), 1);
    }
}

// Combine yields the full cross product. Names read Before_Event, e.g. Playing_EnterBackground.
INSTANTIATE_TEST_SUITE_P(Table, AudioPlayerPauseEventTest,
                         ::testing::Combine(::testing::ValuesIn(befores), ::testing::ValuesIn(pauseEvents)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// ---- StopOtherAudioPlayers by sender

class AudioPlayerEventsTest : public ::testing::Test {
  protected:
    AudioFixture audio;
};

// Two playing views, where the second's own start already paused the first.
TEST_F(AudioPlayerEventsTest, StopOtherAudioPlayersSparesOnlyItsSender) {
    auto first = audio.makeView();
    auto second = audio.makeView();
    audio.play(*first);
    audio.play(*second); // its start paused the first
    EXPECT_EQ(first->state(), PlayerState::paused());

    auto& center = foundation::NotificationCenter::defaultCenter();
    // With the second view as sender it is the view spared, so it keeps playing.
    center.post(StopOtherAudioPlayers, second);
    EXPECT_EQ(second->state(), PlayerState::playing());
    EXPECT_TRUE(second->player()->isPlaying());

    // An object of another kind is no view: it spares nobody.
    center.post(StopOtherAudioPlayers, std::make_shared<ui::View>());
    // A plain view as sender matches no audio player view, so the second is paused too.
    EXPECT_EQ(second->state(), PlayerState::paused());
}

// ---- Interruptions

enum class Effect { none, pause, start };

// nullopt posts the interruption with no userInfo at all. The other values cover malformed and
// well-formed dictionaries.
struct InterruptionCase {
    const char* name;
    std::optional<Value> userInfo;
    Effect effect;
};

using AudioPlayerInterruptionTest = AudioCaseTest<InterruptionCase>;

// One view paused by the user at 3 s and one playing. Each case shows which dictionaries stop
// playback, which restart it, and which are ignored.
TEST_P(AudioPlayerInterruptionTest, ActsOnlyOnUnsignedTypesAndTheResumeHint) {
    auto playing = audio.makeView();
    auto paused = audio.makeView();
    audio.play(*paused);
    audio.env.advance(3.0);
    audio.tap(*paused); // the user paused it at 3 s
    // Started last, so its start announcement pauses nothing else and leaves the paused view as it
    // was.
    audio.play(*playing);
    audio.clearPosts();
    audio.env.trace.clear();

    audio.session().postInterruption(GetParam().userInfo);
    audio.env.settle();

    // The StopOtherAudioPlayers posts made while handling the interruption. Each view that starts
    // sends one.
    const auto stops = audio.posts(StopOtherAudioPlayers);
    switch (GetParam().effect) {
    // An ignored dictionary causes no state change, no player or session call and no announcement.
    case Effect::none:
        EXPECT_EQ(playing->state(), PlayerState::playing());
        EXPECT_EQ(paused->state(), PlayerState::paused());
        EXPECT_TRUE(stops.empty());
        EXPECT_TRUE(audio.traceOf("player").empty());
        EXPECT_TRUE(audio.sessionCalls().empty());
        break;
    // A pause sends no announcement, because no view starts.
    case Effect::pause:
        EXPECT_EQ(playing->state(), PlayerState::paused());
        EXPECT_EQ(paused->state(), PlayerState::paused());
        EXPECT_TRUE(stops.empty());
        break;
    // The resume hint starts the user-paused view as well. The views start in the order they were
    // made.
    case Effect::start:
        // Each starts in turn and its announcement pauses the other: the last one to start plays.
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[0].sender, playing.get());
        EXPECT_EQ(stops[1].sender, paused.get());
        EXPECT_EQ(playing->state(), PlayerState::paused());
        EXPECT_EQ(paused->state(), PlayerState::playing());
        EXPECT_TRUE(paused->player()->isPlaying());
        // 3 s is where the user paused it, so the restart seeks back to that saved position.
        EXPECT_EQ(paused->player()->currentTime().seconds(), 3.0); // from its saved position
        break;
    }
}

// Strings, doubles, booleans and negative numbers are ignored as types, and so is any type that is
// neither Began nor Ended. A positive signed integer counts like an unsigned one. After Ended,
// only an options value carrying the bit set in EndedMayResume starts playback: 3u carries it and
// starts, 2u lacks it and does nothing, and malformed options do nothing.
INSTANTIATE_TEST_SUITE_P(
    UserInfo, AudioPlayerInterruptionTest,
    ::testing::Values(
        InterruptionCase{"NoUserInfo", std::nullopt, Effect::none},
        InterruptionCase{"NotAnObject", Value::array({1u}), Effect::none},
        InterruptionCase{"NoType", Value::object(), Effect::none},
        InterruptionCase{"TypeString", Value{{typeKey, "1"}}, Effect::none},
        InterruptionCase{"TypeDouble", Value{{typeKey, 1.0}}, Effect::none},
        InterruptionCase{"TypeBoolean", Value{{typeKey, true}}, Effect::none},
        InterruptionCase{"TypeNegative", Value{{typeKey, -1}}, Effect::none},
        InterruptionCase{"TypeTwo", Value{{typeKey, 2u}}, Effect::none},
        InterruptionCase{"Began", Value{{typeKey, 1u}}, Effect::pause},
        InterruptionCase{"BeganSignedPositive", Value{{typeKey, 1}}, Effect::pause},
        InterruptionCase{"EndedWithoutOptions", Value{{typeKey, 0u}}, Effect::none},
        InterruptionCase{"EndedOptionsZero", Value{{typeKey, 0u}, {optionKey, 0u}}, Effect::none},
        InterruptionCase{"EndedOtherBitsOnly", Value{{typeKey, 0u}, {optionKey, 2u}}, Effect::none},
        InterruptionCase{"EndedOptionsString", Value{{typeKey, 0u}, {optionKey, "1"}}, Effect::none},
        InterruptionCase{"EndedOptionsNegative", Value{{typeKey, 0u}, {optionKey, -1}}, Effect::none},
        InterruptionCase{"EndedOptionsDouble", Value{{typeKey, 0u}, {optionKey, 1.0}}, Effect::none},
        InterruptionCase{"EndedMayResume", Value{{typeKey, 0u}, {optionKey, 1u}}, Effect::start},
        InterruptionCase{"EndedMayResumeAndMore", Value{{typeKey, 0u}, {optionKey, 3u}}, Effect::start}),
    [](const auto& info) { return std::string(info.param.name); });

// The end of an interruption with the hint leaves alone a view that holds no player, or whose item failed:
// it would show playing and stop the others while nothing sounds.
struct ResumeCase {
    // Steps that leave a fresh view unable to play.
    const char* name;
    std::function<void(AudioFixture&, AudioPlayerView&)> reach;
};

using AudioPlayerResumeTest = AudioCaseTest<ResumeCase>;

// Each view receives the Ended-with-resume-hint dictionary that restarts a normal paused view.
TEST_P(AudioPlayerResumeTest, AViewThatCannotPlayIsLeftUnchanged) {
    auto view = audio.makeView();
    GetParam().reach(audio, *view);
    // Snapshot of the state and the play flag, compared after the event.
    const PlayerState state = view->state();
    const bool wasPlaying = view->isPlaying();
    audio.clearPosts();
    audio.env.trace.clear();

    audio.session().postInterruption(Value{{typeKey, 0u}, {optionKey, 1u}});
    audio.env.settle();

    EXPECT_EQ(view->state(), state);
    EXPECT_EQ(view->isPlaying(), wasPlaying);
    // No announcement either, so other players would keep playing.
    EXPECT_TRUE(audio.posts().empty());
    EXPECT_TRUE(audio.sessionCalls().empty());
    EXPECT_TRUE(audio.traceOf("player").empty());
}

// The four cases are no player, a pending retry, a load given up on, and an item played to its
// end.
INSTANTIATE_TEST_SUITE_P(Views, AudioPlayerResumeTest,
                         ::testing::Values(ResumeCase{"NeverLoaded", [](AudioFixture&, AudioPlayerView&) {}},
                                           ResumeCase{"WaitingToRetry", &AudioFixture::waitToRetry},
                                           ResumeCase{"FailedAfterGivingUp", &AudioFixture::giveUp},
                                           ResumeCase{"AfterTheEndOfTheItem", &AudioFixture::playToTheEnd}),
                         [](const auto& info) { return std::string(info.param.name); });

// A view paused by the interruption after 5 s of playback resumes when the interruption ends.
TEST_F(AudioPlayerEventsTest, TheEndOfAnInterruptionResumesAViewPausedByIt) {
    auto view = audio.makeView();
    audio.play(*view);
    audio.env.advance(5.0);
    audio.session().postInterruption(Value{{typeKey, 1u}});
    audio.env.settle();
    // Fatal here, because the resume checks mean nothing unless the interruption paused the view
    // first.
    ASSERT_EQ(view->state(), PlayerState::paused());
    audio.clearPosts();

    audio.session().postInterruption(Value{{typeKey, 0u}, {optionKey, 1u}});
    audio.env.settle();

    EXPECT_EQ(view->state(), PlayerState::playing());
    EXPECT_TRUE(view->isPlaying());
    EXPECT_TRUE(view->player()->isPlaying());
    // 5 s is the position at which the interruption paused it.
    EXPECT_EQ(view->player()->currentTime().seconds(), 5.0);
    // Exactly one announcement, from this view's start.
    ASSERT_EQ(audio.posts(StopOtherAudioPlayers).size(), 1u);
    // Starting playback sets the session's category to Playback.
    EXPECT_EQ(audio.session().category(), media::AVAudioSessionCategoryPlayback);
}

// The first view is paused at 5 s by the second's start. The second plays 3 s and is then
// interrupted.
TEST_F(AudioPlayerEventsTest, AViewPausedWhileItsRestoringSeekRunsStaysPaused) {
    auto first = audio.makeView();
    auto second = audio.makeView();
    audio.play(*first);
    audio.env.advance(5.0);
    audio.play(*second); // pauses the first at 5 s
    audio.env.advance(3.0);
    audio.session().postInterruption(Value{{typeKey, 1u}});
    audio.env.settle();

    // Both start in turn: the second's start pauses the first while the first's seek back to 5 s is pending.
    audio.session().postInterruption(Value{{typeKey, 0u}, {optionKey, 1u}});
    audio.env.settle();

    // The first view's pending seek back to 5 s completes after it was paused. The completion must
    // not restart the player.
    EXPECT_EQ(first->state(), PlayerState::paused());
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(first->player()->isPlaying());
    EXPECT_EQ(second->state(), PlayerState::playing());
    EXPECT_TRUE(second->player()->isPlaying());
    // Across all players only one sounds, which shows the completion restarted nothing.
    EXPECT_EQ(media::Player::playingCount(), 1);
}

// ---- Route changes

struct RouteCase {
    const char* name;
    std::optional<Value> userInfo;
    bool pauses;
};

using AudioPlayerRouteChangeTest = AudioCaseTest<RouteCase>;

// A playing view receives one route change per case.
TEST_P(AudioPlayerRouteChangeTest, OnlyTheLossOfTheOldDevicePauses) {
    auto view = audio.makeView();
    audio.play(*view);

    audio.session().postRouteChange(GetParam().userInfo);
    audio.env.settle();

    EXPECT_EQ(view->state(), GetParam().pauses ? PlayerState::paused() : PlayerState::playing());
    // The player's own flag agrees with the view's state: it is off only for the pausing reason.
    EXPECT_EQ(view->player()->isPlaying(), !GetParam().pauses);
}

// Only an unsigned reason equal to OldDeviceUnavailable's pauses. The same number as a string, a
// double or a negative, other reasons, and a missing dictionary do not.
INSTANTIATE_TEST_SUITE_P(Reasons, AudioPlayerRouteChangeTest,
                         ::testing::Values(RouteCase{"NoUserInfo", std::nullopt, false},
                                           RouteCase{"NoReason", Value::object(), false},
                                           RouteCase{"Unknown", Value{{reasonKey, 0u}}, false},
                                           RouteCase{"NewDevice", Value{{reasonKey, 1u}}, false},
                                           RouteCase{"OldDeviceUnavailable", Value{{reasonKey, 2u}}, true},
                                           RouteCase{"CategoryChange", Value{{reasonKey, 3u}}, false},
                                           RouteCase{"Large", Value{{reasonKey, 8u}}, false},
                                           RouteCase{"ReasonString", Value{{reasonKey, "2"}}, false},
                                           RouteCase{"ReasonDouble", Value{{reasonKey, 2.0}}, false},
                                           RouteCase{"ReasonNegative", Value{{reasonKey, -2}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The background pause is not undone by the foreground or became-active notifications. The view
// stays paused.
TEST_F(AudioPlayerEventsTest, ComingBackFromTheBackgroundResumesNothing) {
    auto view = audio.makeView();
    audio.play(*view);
    audio.enterBackground();
    // Posted by name, so any handler registered under that name would run.
    foundation::NotificationCenter::defaultCenter().post("UIApplicationWillEnterForegroundNotification");
    foundation::NotificationCenter::defaultCenter().post("UIApplicationDidBecomeActiveNotification");
    audio.env.settle();

    EXPECT_EQ(view->state(), PlayerState::paused());
}

// ---- Teardown

TEST_F(AudioPlayerEventsTest, TeardownOfANeverLoadedViewTouchesNoSession) {
    // A view that never loaded.
    auto view = audio.makeView();
    // Kept as an untyped pointer only to count registrations under that key after the view is
    // gone. It is never dereferenced.
    const void* key = view.get();
    // A fresh view holds four registrations. Each load adds one more.
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(key), 4u);
    audio.env.trace.clear();

    // Drops the test's only reference, destroying the view.
    view.reset();

    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(key), 0u);
    // A never-loaded view's teardown unregisters everything. It makes no player or session call
    // and writes no console line.
    EXPECT_TRUE(audio.env.trace.lines().empty());
    EXPECT_TRUE(audio.posts().empty());
    EXPECT_TRUE(audio.env.console.lines().empty());
}

// A view loaded twice and playing is torn down, and everything it held is checked afterwards.
TEST_F(AudioPlayerEventsTest, TeardownOfAPlayingViewReleasesEverythingAndHandsTheSessionBack) {
    auto view = audio.makeView();
    audio.play(*view);
    // Kept so the first item's end can be played after teardown.
    const auto firstItem = view->playerItem();
    audio.tap(*view);
    audio.play(*view); // a second load: a second end-of-item registration
    const void* key = view.get();
    // Six registrations: the fresh view's four plus one end-of-item registration per load, with
    // two loads here.
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(key), 6u);
    // A weak reference, so the check can see the player released without keeping it alive.
    std::weak_ptr<media::Player> player = view->player();
    // The item and bar are held past the view's destruction so they can be inspected and driven
    // afterwards.
    const auto item = view->playerItem();
    const auto bar = view->progressBar();
    // One second of play moves the bar off zero, so the zero after teardown shows the teardown
    // reset it.
    audio.env.advance(1.0);
    audio.clearPosts();
    audio.env.trace.clear();

    view.reset();

    // Teardown order: the periodic observer goes before the pause, and the session is deactivated
    // before the category goes back to Ambient.
    EXPECT_EQ(audio.env.trace.lines(),
              (std::vector<std::string>{"player: remove periodic observer", "player: pause",
                                        "audio-session: deactivate options=1",
                                        "audio-session: category AVAudioSessionCategoryAmbient "
                                        "mode=AVAudioSessionModeDefault options=0"}));
    // The view held the last reference to the player.
    EXPECT_TRUE(player.expired());
    EXPECT_EQ(bar->progress(), 0.0f);
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().registrationCount(key), 0u);
    EXPECT_FALSE(audio.session().isActive());
    EXPECT_EQ(audio.session().category(), media::AVAudioSessionCategoryAmbient);
    EXPECT_TRUE(audio.posts().empty());
    EXPECT_TRUE(audio.env.console.lines().empty());

    // Nothing the view observed reaches it any more.
    audio.env.trace.clear();
    // Both items' ends, the first load's included, since each load registered for its item's end.
    firstItem->playToEnd();
    item->playToEnd();
    for (const auto& event : pauseEvents)
        event.post();
    audio.session().postInterruption(Value{{typeKey, 0u}, {optionKey, 1u}});
    // Advancing time lets anything deferred or retried run before the check.
    audio.env.advance(2.0);
    EXPECT_EQ(audio.sessionCalls(), std::vector<std::string>{});
}

// Two views play. The one torn down tries to deactivate the session while the other still sounds.
TEST_F(AudioPlayerEventsTest, TeardownWhileAnotherViewPlaysWritesTheDeactivationLine) {
    auto leaving = audio.makeView();
    auto staying = audio.makeView();
    audio.play(*leaving);
    audio.play(*staying);

    leaving.reset();

    // The failed deactivation is reported on the console as one line.
    EXPECT_EQ(audio.env.console.lines(),
              std::vector<std::string>{"Failed to deactivate audio session: The audio session could not be "
                                       "deactivated while audio is playing."});
    // After the failure the category is not reset to Ambient, unlike the successful teardown
    // above.
    EXPECT_EQ(audio.session().category(), media::AVAudioSessionCategoryPlayback);
    EXPECT_EQ(staying->state(), PlayerState::playing());
}

} // namespace
