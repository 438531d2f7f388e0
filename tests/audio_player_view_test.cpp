// The audio player view: controls and display, layout, the source URL, playback, the audio session, retries
// and the progress bar.
#include "audio/audio_player_notifications.h"
#include "audio/audio_player_view.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using media::Time;
using test::AudioCaseTest;
using test::AudioFixture;

// Names of the system images the play button shows. The play image goes with idle, loading, paused
// and failed, and the pause image with playing, as the steps of DisplayFollowsEachState check.
constexpr char playImage[] = "play.fill";
constexpr char pauseImage[] = "pause.fill";
// The exact message of the playbackFailed error, code 2, which each AudioLoadingFailed post
// carries under the "error" key. It is the same generic sentence AudioPlayerErrorTest builds for
// every kind.
constexpr char failedDescription[] = "The operation couldn’t be completed. (AudioPlayerError error 2.)";

// Reads the button's image for the normal control state and returns its name. A button with no
// image gives "none", which matches neither image name, so such a case fails the comparison rather
// than dereferencing null.
std::string imageOf(AudioPlayerView& view) {
    auto image = view.playButton()->imageForState(ui::ControlState::normal);
    return image ? image->name() : "none";
}

// Each test gets a fresh AudioFixture. It makes views, drives simulated time (env.advance,
// env.settle), counts backend items, and records session calls, traces, console lines and
// notification posts.
class AudioPlayerViewTest : public ::testing::Test {
  protected:
    AudioFixture audio;
};

// ---- A new view and its controls

TEST_F(AudioPlayerViewTest, NewViewStartsIdleWithItsControlsBuilt) {
    // Built directly with an empty frame rather than through the fixture, so these are the
    // defaults before any source or tap.
    auto view = AudioPlayerView::create(ui::Rect{});

    EXPECT_EQ(view->state(), PlayerState::idle());
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(view->retryCount(), 0);
    EXPECT_EQ(view->lastPlaybackTime(), Time::zero());
    EXPECT_FALSE(view->audioURL());
    EXPECT_FALSE(view->player());
    EXPECT_FALSE(view->playerItem());
    EXPECT_EQ(view->frame(), ui::Rect{});

    EXPECT_FALSE(view->playButton()->isHidden());
    EXPECT_EQ(imageOf(*view), playImage);
    EXPECT_FALSE(view->loadingIndicator()->isAnimating());
    EXPECT_TRUE(view->loadingIndicator()->isHidden());
    EXPECT_EQ(view->loadingIndicator()->style(), ui::ActivityIndicatorViewStyle::medium);
    EXPECT_EQ(view->progressBar()->progress(), 0.0f);
    EXPECT_EQ(view->progressBar()->style(), ui::ProgressViewStyle::defaultStyle);

    // Indicator above the button; the bar and both recognisers in the touch area.
    const std::vector<std::shared_ptr<ui::View>> subviews{view->playButton(), view->progressContainer(),
                                                          view->loadingIndicator()};
    // The vector is compared in order, so reordering how the three controls are added fails this
    // check even when the same controls are present.
    EXPECT_EQ(view->subviews(), subviews);
    EXPECT_EQ(view->progressContainer()->subviews(),
              std::vector<std::shared_ptr<ui::View>>{view->progressBar()});
    const std::vector<std::shared_ptr<ui::GestureRecognizer>> recognizers{view->seekGesture(),
                                                                          view->panGesture()};
    EXPECT_EQ(view->progressContainer()->gestureRecognizers(), recognizers);
    EXPECT_TRUE(view->progressContainer()->isUserInteractionEnabled());

    // Counts the active constraints held by each top-level control and by the bar. The total must
    // be exactly 13, so adding, dropping or deactivating any one constraint changes this count.
    std::size_t active = 0;
    for (const auto& control : subviews) {
        EXPECT_FALSE(control->translatesAutoresizingMaskIntoConstraints());
        for (const auto& constraint : control->constraints())
            active += constraint->isActive();
    }
    for (const auto& constraint : view->progressBar()->constraints())
        active += constraint->isActive();
    EXPECT_FALSE(view->progressBar()->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(active, 13u);
    // Each control is made once.
    EXPECT_EQ(view->playButton(), subviews[0]);
}

// width is the view's width, and areaWidth is the expected width of the progress container. For
// example, 300 − 76 (container's x) − 16 (right margin) = 208, and 92 − 76 − 16 = 0, the narrowest
// width that leaves the area exactly empty.
struct LayoutCase {
    double width;
    double areaWidth;
};

using AudioPlayerLayoutTest = AudioCaseTest<LayoutCase>;

TEST_P(AudioPlayerLayoutTest, ControlsTakeTheirFramesFromTheConstraints) {
    auto view = AudioPlayerView::create(ui::Rect{});
    view->setFrame({{0, 0}, {GetParam().width, 60}});
    view->layoutIfNeeded();

    // In a 60-high view the button sits 16 in and 8 down at 44×44. The 20×20 indicator is centred
    // on it: 16 + 22 − 10 = 28 and 8 + 22 − 10 = 20. The container starts 16 past the button (16 +
    // 44 + 16 = 76), and the 4-high bar is centred in the 44-high container at y = 20.
    EXPECT_EQ(view->playButton()->frame(), (ui::Rect{{16, 8}, {44, 44}}));
    EXPECT_EQ(view->loadingIndicator()->frame(), (ui::Rect{{28, 20}, {20, 20}}));
    EXPECT_EQ(view->progressContainer()->frame(), (ui::Rect{{76, 8}, {GetParam().areaWidth, 44}}));
    EXPECT_EQ(view->progressBar()->frame(), (ui::Rect{{0, 20}, {GetParam().areaWidth, 4}}));
}

INSTANTIATE_TEST_SUITE_P(Widths, AudioPlayerLayoutTest,
                         ::testing::Values(LayoutCase{300, 208}, LayoutCase{92, 0}));

// ---- Display of each state

TEST_F(AudioPlayerViewTest, DisplayFollowsEachState) {
    // The default view has AudioFixture's source, so a tap really loads.
    auto view = audio.makeView();
    // One row per action: the state name expected after it, whether the spinner animates (the
    // indicator's hidden flag must be the inverse), whether the button is hidden, and the button's
    // image.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* state;
        bool spinner;
        bool hidden;
        const char* image;
    };
    // The rows run as one sequence, each starting from the state the previous row left. The
    // "retry" row only advances time by the 1.0 s retry delay, so the failed view loads again on
    // its own, and the end of the item brings it back to idle.
    const Step steps[] = {
        {"tap", [&] { audio.tap(*view); }, "loading", true, true, playImage},
        {"ready", [&] { audio.ready(*view); }, "playing", false, false, pauseImage},
        {"tap", [&] { audio.tap(*view); }, "paused", false, false, playImage},
        {"tap", [&] { audio.tap(*view); }, "loading", true, true, playImage},
        {"fail", [&] { audio.fail(*view); }, "failed", false, false, playImage},
        {"retry", [&] { audio.env.advance(1.0); }, "loading", true, true, playImage},
        {"ready", [&] { audio.ready(*view); }, "playing", false, false, pauseImage},
        {"end", [&] { view->playerItem()->playToEnd(); }, "idle", false, false, playImage},
    };
    // Row names repeat, so a failure's trace names the action but not its position.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(view->state().name(), step.state);
        EXPECT_EQ(view->loadingIndicator()->isAnimating(), step.spinner);
        EXPECT_EQ(view->loadingIndicator()->isHidden(), !step.spinner);
        EXPECT_EQ(view->playButton()->isHidden(), step.hidden);
        EXPECT_EQ(imageOf(*view), step.image);
    }
}

// Loading hides the button but must not touch its image. A pause image set by hand beforehand is
// still there after the tap.
TEST_F(AudioPlayerViewTest, LoadingLeavesTheButtonImageAsItWas) {
    auto view = audio.makeView();
    view->playButton()->setImage(ui::Image::systemImageNamed(pauseImage));

    audio.tap(*view);

    EXPECT_EQ(view->state(), PlayerState::loading());
    EXPECT_TRUE(view->playButton()->isHidden());
    EXPECT_EQ(imageOf(*view), pauseImage);
}

// The pause image is set by hand first, so the observer can tell that the failed display replaced
// it with the play image before posting.
TEST_F(AudioPlayerViewTest, EachFailedDisplayPostsAudioLoadingFailedWithOneErrorEntryLast) {
    auto view = audio.makeView();
    view->playButton()->setImage(ui::Image::systemImageNamed(pauseImage));
    audio.tap(*view); // loading: spinner on, button hidden, image left as it was
    // An observer of the post sees the failed display already in place.
    struct Display {
        bool spinner, hidden;
        std::string image;
    };
    std::vector<Display> atPost;
    // The observer snapshots the display at the moment of the post. One snapshot showing no
    // spinner, a visible button and the play image proves the display changed before the
    // notification went out.
    foundation::NotificationCenter::defaultCenter().addObserver(
        &atPost, AudioLoadingFailed, nullptr, [&](const foundation::Notification&) {
            atPost.push_back(
                {view->loadingIndicator()->isAnimating(), view->playButton()->isHidden(), imageOf(*view)});
        });

    audio.fail(*view);

    // failed carries the error kind, and playbackFailed converts to code 2.
    ASSERT_EQ(view->state(), PlayerState::failed(AudioPlayerError::playbackFailed));
    EXPECT_EQ(view->state().error().value(), 2);
    auto posts = audio.posts(AudioLoadingFailed);
    ASSERT_EQ(posts.size(), 1u);
    // The post has no sender, and its user info holds only the error's message string.
    EXPECT_EQ(posts[0].sender, nullptr);
    EXPECT_EQ(posts[0].userInfo, (foundation::Value{{"error", failedDescription}}));
    ASSERT_EQ(atPost.size(), 1u);
    EXPECT_FALSE(atPost[0].spinner);
    EXPECT_FALSE(atPost[0].hidden);
    EXPECT_EQ(atPost[0].image, playImage);
    // The default center is shared across tests, and the block captures this test's locals by
    // reference. Leaving it registered would let a later post write to destroyed objects.
    foundation::NotificationCenter::defaultCenter().removeObserver(&atPost);
}

// The kinds map to codes 0, 1 and 2. Assigning an enum value to std::error_code compiles only
// because AudioPlayerError is registered as an error-code enum.
TEST(AudioPlayerErrorTest, EachKindHasItsCodeAndTheGenericSentence) {
    const struct {
        AudioPlayerError kind;
        int code;
    } kinds[] = {{AudioPlayerError::audioSessionSetupFailed, 0},
                 {AudioPlayerError::playerSetupFailed, 1},
                 {AudioPlayerError::playbackFailed, 2}};
    for (const auto& [kind, code] : kinds) {
        const std::error_code error = kind;
        EXPECT_EQ(error.value(), code);
        EXPECT_STREQ(error.category().name(), "AudioPlayerError");
        // Every kind gets the same sentence, and only the number in it differs.
        EXPECT_EQ(error.message(), "The operation couldn’t be completed. (AudioPlayerError error " +
                                       std::to_string(code) + ".)");
    }
}

// ---- sourceURL

struct SourceCase {
    // values are passed to setSourceURL in order. expected is the absolute string the view should
    // end up holding, or nullopt when it should hold no URL.
    const char* name;
    std::vector<std::optional<std::string>> values;
    std::optional<std::string> expected;
};

using AudioPlayerSourceTest = AudioCaseTest<SourceCase>;

// The view starts with no source. Setting the source must never load anything or leave idle.
TEST_P(AudioPlayerSourceTest, KeepsTheLastTextThatParses) {
    auto view = audio.makeView(std::nullopt);
    for (const auto& value : GetParam().values)
        view->setSourceURL(value);

    if (GetParam().expected) {
        ASSERT_TRUE(view->audioURL());
        EXPECT_EQ(view->audioURL()->absoluteString(), *GetParam().expected);
    } else {
        EXPECT_FALSE(view->audioURL());
    }
    EXPECT_EQ(view->state(), PlayerState::idle());
    EXPECT_FALSE(view->player());
}

// A path of 100000 characters, used to show that length alone is no reason to reject or copy the
// source.
const std::string longURL = "https://example.com/" + std::string(100000, 'a');

// Null, empty, unparsable text, control characters and invalid UTF-8 each leave no URL, while a
// bare scheme parses. Text that doesn't parse never clears an earlier valid URL, but a later valid
// one replaces it. Case names become the test-name suffixes.
INSTANTIATE_TEST_SUITE_P(
    Values, AudioPlayerSourceTest,
    ::testing::Values(
        SourceCase{"Null", {std::nullopt}, std::nullopt}, SourceCase{"Empty", {""}, std::nullopt},
        SourceCase{"NotAURL", {"not a url"}, std::nullopt},
        SourceCase{"ControlCharacters", {"https://example.com/\x01\n"}, std::nullopt},
        SourceCase{"NotUTF8", {"https://example.com/\xff\xfe"}, std::nullopt},
        SourceCase{"Valid", {"https://example.com/a.mp3"}, "https://example.com/a.mp3"},
        SourceCase{"OnlyAScheme", {"http:"}, "http:"}, SourceCase{"VeryLong", {longURL}, longURL},
        SourceCase{
            "ValidThenInvalid", {"https://example.com/a.mp3", "not a url"}, "https://example.com/a.mp3"},
        SourceCase{"ValidThenNull", {"https://example.com/a.mp3", std::nullopt}, "https://example.com/a.mp3"},
        SourceCase{"ValidThenEmpty", {"https://example.com/a.mp3", ""}, "https://example.com/a.mp3"},
        SourceCase{"Replaced", {"https://example.com/a.mp3", "file:///b.wav"}, "file:///b.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

// Changing the source while playing leaves the current player, item and playback alone.
TEST_F(AudioPlayerViewTest, ANewSourceTakesEffectAtTheNextLoad) {
    auto view = audio.makeView("https://example.com/a.mp3");
    audio.play(*view);
    const auto firstPlayer = view->player();

    view->setSourceURL("https://example.com/b.mp3");

    EXPECT_EQ(view->player(), firstPlayer);
    EXPECT_EQ(view->playerItem()->asset()->url().absoluteString(), "https://example.com/a.mp3");
    EXPECT_TRUE(view->player()->isPlaying());
    // The first tap pauses and the second loads again, and only that new load reads the new
    // source.
    audio.tap(*view);
    audio.tap(*view);
    EXPECT_EQ(view->playerItem()->asset()->url().absoluteString(), "https://example.com/b.mp3");
}

// A URL is one object on the platform: what each load makes (the asset, its item, the player) holds the
// view's one text of the source, not a copy, however long the source and however many loads.
TEST_F(AudioPlayerViewTest, WhatEachLoadMakesSharesTheViewsTextOfTheSource) {
    // The addresses of the strings are compared, not their contents, so equal text held in
    // separate storage fails. Each pass pauses the load so the next play makes a fresh asset, item
    // and player.
    auto view = audio.makeView(longURL);
    for (int load = 0; load < 2; ++load) {
        audio.play(*view);
        const foundation::URL& url = view->player()->currentItem()->asset()->url();
        EXPECT_EQ(&url.absoluteString(), &view->audioURL()->absoluteString());
        EXPECT_EQ(&url.path(), &view->audioURL()->path());
        audio.tap(*view);
    }
}

// ---- Playback

// Each load registers for the end of its own item and starts its own player's timers; once the earlier item
// and player are released, neither can reach the view again, so a view loaded over and over, whether its
// loads play or fail, keeps what one load keeps.
TEST_F(AudioPlayerViewTest, LoadsOverAndOverKeepWhatOneLoadKeeps) {
    // registrationCount counts notification observers registered for the view, and pendingCount
    // counts tasks waiting on the simulated main queue, which include the player's timers.
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto view = audio.makeView();
    audio.play(*view);
    const std::size_t registrations = center.registrationCount(view.get());
    const std::size_t tasks = audio.env.mainQueue().pendingCount();
    EXPECT_EQ(registrations, 5u); // four outside events and the end of the current item

    // After 100 pause-and-reload cycles both counts must equal what one load left. Any
    // registration or timer that outlived its item or player would make them grow.
    for (int load = 0; load < 100; ++load) {
        audio.tap(*view);
        audio.play(*view);
    }
    EXPECT_EQ(center.registrationCount(view.get()), registrations);
    EXPECT_EQ(audio.env.mainQueue().pendingCount(), tasks);
    // The latest item's end still reaches the view after all the reloads.
    view->playerItem()->playToEnd();
    EXPECT_EQ(view->state(), PlayerState::idle());

    auto failing = audio.makeView();
    // giveUp drives a second view through its failures until it stops retrying. That view must
    // hold the same number of registrations as one that played.
    audio.giveUp(*failing);
    EXPECT_EQ(center.registrationCount(failing.get()), registrations);
}

// With no source, a tap only sets isPlaying. It makes no session calls, items, posts or console
// output.
TEST_F(AudioPlayerViewTest, TapWithoutASourceOnlyCountsAsPlaying) {
    auto view = audio.makeView(std::nullopt);

    audio.tap(*view);

    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(view->retryCount(), 0);
    EXPECT_EQ(view->state(), PlayerState::idle());
    EXPECT_FALSE(view->player());
    EXPECT_EQ(audio.backend->itemCount(), 0u);
    EXPECT_TRUE(audio.sessionCalls().empty());
    EXPECT_TRUE(audio.posts().empty());
    EXPECT_TRUE(audio.env.console.lines().empty());

    // The next tap takes the pause branch, which has no player to pause, even with a source by now.
    view->setSourceURL(AudioFixture::sourceURL);
    audio.tap(*view);
    // The flag stays true and still no item is made.
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(view->state(), PlayerState::idle());
    EXPECT_EQ(audio.backend->itemCount(), 0u);
}

// A tap makes the player and its item but does not start playback; that waits for readiness.
TEST_F(AudioPlayerViewTest, ATapLoadsAndReadinessAnnouncesBeforePlaying) {
    auto view = audio.makeView();
    audio.tap(*view);

    EXPECT_EQ(view->state(), PlayerState::loading());
    EXPECT_TRUE(view->isPlaying());
    ASSERT_TRUE(view->player());
    EXPECT_EQ(view->playerItem()->asset()->url().absoluteString(), AudioFixture::sourceURL);
    EXPECT_EQ(view->player()->currentItem(), view->playerItem());
    EXPECT_FALSE(view->player()->isPlaying());
    EXPECT_TRUE(audio.posts().empty());

    // Starts true, so if the observer never ran the check below fails. Otherwise it records
    // whether the player had already started when StopOtherAudioPlayers was posted.
    bool playingAtPost = true;
    foundation::NotificationCenter::defaultCenter().addObserver(
        &playingAtPost, StopOtherAudioPlayers, nullptr,
        [&](const foundation::Notification&) { playingAtPost = view->player()->isPlaying(); });
    // The status is handled on a later turn of the main queue, not inside the change.
    view->playerItem()->becomeReady(Time::make(60, 1));
    EXPECT_EQ(view->state(), PlayerState::loading());
    // settle runs the queued main-queue work, which handles the status.
    audio.env.settle();

    auto posts = audio.posts(StopOtherAudioPlayers);
    ASSERT_EQ(posts.size(), 1u);
    // The view names itself as sender and adds no user info. Playback starts only after the post.
    EXPECT_EQ(posts[0].sender, view.get());
    EXPECT_FALSE(posts[0].userInfo);
    EXPECT_FALSE(playingAtPost);
    EXPECT_TRUE(view->player()->isPlaying());
    EXPECT_EQ(view->state(), PlayerState::playing());
    EXPECT_TRUE(audio.env.console.lines().empty());
    foundation::NotificationCenter::defaultCenter().removeObserver(&playingAtPost);
}

TEST_F(AudioPlayerViewTest, ReadinessAfterAPauseDuringLoadingKeepsTheViewPaused) {
    auto view = audio.makeView();
    // waitToRetry leaves the view failed with a retry pending. Advancing the 1.0 s delay runs that
    // retried load.
    audio.waitToRetry(*view);
    audio.env.advance(1.0); // the retried load
    ASSERT_EQ(view->retryCount(), 1);
    audio.enterBackground(); // a pause while loading (the button is hidden then)
    ASSERT_EQ(view->state(), PlayerState::paused());
    audio.clearPosts();

    // Readiness resets the retry count even though the view is paused. It must neither start the
    // player nor post.
    audio.ready(*view);

    EXPECT_EQ(view->retryCount(), 0);
    EXPECT_EQ(view->state(), PlayerState::paused());
    EXPECT_FALSE(view->isPlaying());
    EXPECT_FALSE(view->player()->isPlaying());
    EXPECT_TRUE(audio.posts().empty());
}

// seeksFinish decides whether the backend completes seeks. line is the one console line the load
// must write for that outcome.
struct RestoreCase {
    bool seeksFinish;
    const char* line;
};

using AudioPlayerRestoreTest = AudioCaseTest<RestoreCase>;

// After 30 s of playback a pause saves 30 s. The next tap makes a new item and seeks to the saved
// time straight away, and the seek's outcome is written to the console.
TEST_P(AudioPlayerRestoreTest, APauseSavesThePositionAndTheNextLoadAndStartRestoreIt) {
    auto view = audio.makeView();
    audio.play(*view);
    audio.env.advance(30.0);
    audio.tap(*view);
    ASSERT_EQ(view->state(), PlayerState::paused());
    EXPECT_EQ(view->lastPlaybackTime().seconds(), 30.0);
    const auto firstItem = view->playerItem();

    audio.backend->setSeeksFinish(GetParam().seeksFinish);
    audio.env.trace.clear();
    audio.tap(*view);

    EXPECT_NE(view->playerItem(), firstItem);
    EXPECT_EQ(audio.env.console.lines(), std::vector<std::string>{GetParam().line});
    // Seeks are traced with three decimals, plus a marker when the seek does not finish.
    const std::string seek = std::string("seek 30.000") + (GetParam().seeksFinish ? "" : " -> unfinished");
    // The trace order is: the player is created with the source, a periodic observer with a 0.100
    // s interval is added, then the seek runs.
    EXPECT_EQ(audio.traceOf("player"),
              (std::vector<std::string>{"create " + std::string(AudioFixture::sourceURL),
                                        "add periodic observer 0.100", seek}));

    audio.env.trace.clear();
    audio.ready(*view);
    // Seek again, play at once, and play once more when that seek has finished.
    const auto expected = GetParam().seeksFinish ? std::vector<std::string>{seek, "play", "play"}
                                                 : std::vector<std::string>{seek, "play"};
    EXPECT_EQ(audio.traceOf("player"), expected);
    EXPECT_EQ(view->state(), PlayerState::playing());
    EXPECT_EQ(view->lastPlaybackTime().seconds(), 30.0);
    EXPECT_EQ(audio.env.console.lines().size(), 1u); // the seek at start writes nothing
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AudioPlayerRestoreTest,
                         ::testing::Values(RestoreCase{true, "✅ Successfully restored last position"},
                                           RestoreCase{false, "❌ Failed to restore last position"}));

// name labels the case, and saved is the position the pause stores.
struct NoRestoreCase {
    const char* name;
    Time saved;
};

using AudioPlayerNoRestoreTest = AudioCaseTest<NoRestoreCase>;

TEST_P(AudioPlayerNoRestoreTest, APositionThatIsNotMoreThanZeroIsNotRestored) {
    auto view = audio.makeView();
    audio.tap(*view);
    // The player is told to report this time, because a pause during loading saves the position
    // from the player.
    view->player()->setReportedTime(GetParam().saved);
    audio.enterBackground(); // paused while loading: the position is saved from the player
    ASSERT_EQ(view->lastPlaybackTime(), GetParam().saved);
    audio.env.trace.clear();

    // Times of zero, below zero, invalid or indefinite must produce no seek and no console line,
    // and playback starts normally.
    audio.play(*view);

    for (const auto& line : audio.traceOf("player"))
        EXPECT_FALSE(line.starts_with("seek")) << line;
    EXPECT_TRUE(audio.env.console.lines().empty());
    EXPECT_EQ(view->state(), PlayerState::playing());
}

// Each case is named for its saved time, and the name becomes the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Saved, AudioPlayerNoRestoreTest,
                         ::testing::Values(NoRestoreCase{"Zero", Time::zero()},
                                           NoRestoreCase{"Negative", Time::make(-5, 1)},
                                           NoRestoreCase{"Invalid", Time::invalid()},
                                           NoRestoreCase{"Indefinite", Time::indefinite()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioPlayerViewTest, TheEndOfTheItemDropsThePlayerAndTheNextTapPlaysFromTheStart) {
    auto view = audio.makeView();
    // A 10 s item plays for 4 s and is paused. The reload restores 4 s, so another 6 s reaches the
    // end: 4 + 6 = 10.
    audio.play(*view, Time::make(10, 1));
    audio.env.advance(4.0);
    audio.tap(*view);
    audio.play(*view, Time::make(10, 1)); // restores 4 s
    // A weak reference, so expiry shows that nothing else keeps the ended player alive.
    std::weak_ptr<media::Player> player = view->player();

    audio.env.advance(6.0);

    // The end clears the player, the item, the bar and the saved time. It also leaves the session
    // ambient and inactive.
    EXPECT_EQ(view->state(), PlayerState::idle());
    EXPECT_FALSE(view->isPlaying());
    EXPECT_FALSE(view->player());
    EXPECT_FALSE(view->playerItem());
    EXPECT_TRUE(player.expired());
    EXPECT_EQ(view->progressBar()->progress(), 0.0f);
    EXPECT_EQ(view->lastPlaybackTime(), Time::zero());
    EXPECT_EQ(audio.session().category(), media::AVAudioSessionCategoryAmbient);
    EXPECT_FALSE(audio.session().isActive());

    // With the saved time back at zero, the next load starts from the beginning without a seek.
    audio.env.trace.clear();
    audio.play(*view);
    for (const auto& line : audio.traceOf("player"))
        EXPECT_FALSE(line.starts_with("seek")) << line;
}

TEST_F(AudioPlayerViewTest, OnlyTheViewsOwnItemEndingReachesIt) {
    // Two views share the fixture, and playing the first pauses the second.
    auto first = audio.makeView();
    auto second = audio.makeView();
    audio.play(*second);
    audio.play(*first); // pauses the second, which keeps its player

    // The second view's item ends while it is paused. That end idles the second view and must not
    // reach the first, which keeps playing.
    second->playerItem()->playToEnd();
    audio.env.settle();

    EXPECT_EQ(second->state(), PlayerState::idle());
    EXPECT_FALSE(second->player());
    EXPECT_EQ(first->state(), PlayerState::playing());
    EXPECT_TRUE(first->isPlaying());
    ASSERT_TRUE(first->player());
    EXPECT_TRUE(first->player()->isPlaying());
}

// ---- The audio session

struct SessionCase {
    // failure is the session step that should fail. calls is the expected session calls with any
    // error marker removed.
    const char* name;
    media::AudioSession::Failure failure;
    std::vector<std::string> calls;
};

using AudioPlayerSessionTest = AudioCaseTest<SessionCase>;

// The expected trace line for setting the playback category, matched as text.
const std::string playbackCategory =
    "category AVAudioSessionCategoryPlayback mode=AVAudioSessionModeDefault options=5";

// The session is set up as deactivate, then set the category, then activate. A failing step stops
// the later steps, so the "Deactivate" case sees one call. The load still goes ahead and nothing
// is written to the console.
TEST_P(AudioPlayerSessionTest, ALoadSetsTheSessionUpInOrderAndDropsAFailure) {
    auto view = audio.makeView();
    audio.session().setFailure(GetParam().failure);

    audio.tap(*view);

    auto calls = audio.sessionCalls();
    // Removes any error marker so only the call itself is compared; text without the marker stays
    // whole, because find returns npos.
    for (auto& call : calls)
        call = call.substr(0, call.find(" -> error"));
    EXPECT_EQ(calls, GetParam().calls);
    EXPECT_EQ(view->state(), PlayerState::loading());
    EXPECT_TRUE(view->player());
    EXPECT_TRUE(audio.env.console.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AudioPlayerSessionTest,
    ::testing::Values(
        SessionCase{"None",
                    media::AudioSession::Failure::none,
                    {"deactivate options=1", playbackCategory, "activate options=1"}},
        SessionCase{"Deactivate", media::AudioSession::Failure::deactivate, {"deactivate options=1"}},
        SessionCase{
            "Category", media::AudioSession::Failure::category, {"deactivate options=1", playbackCategory}},
        SessionCase{"Activate",
                    media::AudioSession::Failure::activate,
                    {"deactivate options=1", playbackCategory, "activate options=1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Readiness repeats all three session calls. An activation failure there is ignored, and playback
// starts.
TEST_F(AudioPlayerViewTest, ReadinessSetsTheSessionUpAgainAndAFailureThereIsDropped) {
    auto view = audio.makeView();
    audio.tap(*view);
    audio.session().setFailure(media::AudioSession::Failure::activate);
    audio.env.trace.clear();

    audio.ready(*view);

    EXPECT_EQ(audio.sessionCalls().size(), 3u);
    EXPECT_EQ(view->state(), PlayerState::playing());
    EXPECT_TRUE(view->player()->isPlaying());
    EXPECT_TRUE(audio.env.console.lines().empty());
}

// console is the expected console lines, and category is the session category left after the end.
struct DeactivationCase {
    const char* name;
    media::AudioSession::Failure failure;
    std::vector<std::string> console;
    const char* category;
};

using AudioPlayerDeactivationTest = AudioCaseTest<DeactivationCase>;

// A 5 s item runs to its end. When deactivation or the category reset fails, one line is written
// and the category stays playback; otherwise it becomes ambient.
TEST_P(AudioPlayerDeactivationTest, TheEndOfTheItemHandsTheSessionBack) {
    auto view = audio.makeView();
    audio.play(*view, Time::make(5, 1));
    audio.session().setFailure(GetParam().failure);

    audio.env.advance(5.0);

    ASSERT_EQ(view->state(), PlayerState::idle());
    EXPECT_EQ(audio.env.console.lines(), GetParam().console);
    EXPECT_EQ(audio.session().category(), GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AudioPlayerDeactivationTest,
    ::testing::Values(
        DeactivationCase{
            "None", media::AudioSession::Failure::none, {}, media::AVAudioSessionCategoryAmbient},
        DeactivationCase{"Deactivate",
                         media::AudioSession::Failure::deactivate,
                         {"Failed to deactivate audio session: The audio session could not be deactivated."},
                         media::AVAudioSessionCategoryPlayback},
        DeactivationCase{"Category",
                         media::AudioSession::Failure::category,
                         {"Failed to deactivate audio session: The audio session category could not be set."},
                         media::AVAudioSessionCategoryPlayback}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Progress

struct ProgressCase {
    // name labels the case. duration is what the item reports when it becomes ready.
    const char* name;
    Time duration;
    float expected;          // after 3 s of playback; `untouched` when the bar keeps its value
    bool endsAtOnce = false; // nothing to play: the item ends as it starts and the view goes idle
};

// A value set on the bar after playback starts, so a case where the observer never writes can be
// told apart from one that writes 0.
constexpr float untouched = 0.25f;

using AudioPlayerProgressTest = AudioCaseTest<ProgressCase>;

// After 3 s the bar should show time over duration: 3 / 60 = 0.05. Invalid and indefinite
// durations leave the bar alone. Zero and negative durations end at once and go idle. An infinite
// duration gives 3 / ∞ = 0. No pause happens, so the saved time stays zero.
TEST_P(AudioPlayerProgressTest, ThePeriodicObserverSetsTheBarFromTimeOverDuration) {
    auto view = audio.makeView();
    audio.play(*view, GetParam().duration);
    view->progressBar()->setProgress(untouched);

    audio.env.advance(3.0);

    EXPECT_FLOAT_EQ(view->progressBar()->progress(), GetParam().expected);
    EXPECT_EQ(view->state(), GetParam().endsAtOnce ? PlayerState::idle() : PlayerState::playing());
    EXPECT_EQ(view->lastPlaybackTime(), Time::zero());
}

// Each case is named for its duration, and the name becomes the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Durations, AudioPlayerProgressTest,
                         ::testing::Values(ProgressCase{"Sixty", Time::make(60, 1), 0.05f},
                                           ProgressCase{"Invalid", Time::invalid(), untouched},
                                           ProgressCase{"Indefinite", Time::indefinite(), untouched},
                                           ProgressCase{"Zero", Time::make(0, 1), untouched, true},
                                           ProgressCase{"Negative", Time::make(-5, 1), untouched, true},
                                           ProgressCase{"Infinite", Time::positiveInfinity(), 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The observer fires every 0.1 s. With a 10 s item each tick adds 0.1 / 10 = 0.01 to the bar.
TEST_F(AudioPlayerViewTest, TheBarFollowsEveryTenthOfASecond) {
    auto view = audio.makeView();
    audio.play(*view, Time::make(10, 1));

    audio.env.advance(0.1);
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.01f);
    audio.env.advance(0.1);
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.02f);
}

// ---- Retries

TEST_F(AudioPlayerViewTest, ASourceThatAlwaysFailsIsLoadedElevenTimesThenTheViewGivesUp) {
    // Each failure drops the player, returns the session to ambient, keeps isPlaying true and
    // counts one retry. Nothing reloads at 0.999 s, and the next item appears exactly at 1.0 s.
    // After the loop there are maxRetries + 1 items, which the count of 11 below makes 10 retries.
    auto view = audio.makeView();
    audio.tap(*view);

    for (std::int64_t failure = 1; failure <= AudioPlayerView::maxRetries; ++failure) {
        SCOPED_TRACE(failure);
        audio.fail(*view);
        EXPECT_EQ(view->state().name(), "failed");
        EXPECT_EQ(view->retryCount(), failure);
        EXPECT_FALSE(view->player());
        EXPECT_EQ(audio.session().category(), media::AVAudioSessionCategoryAmbient);
        EXPECT_TRUE(view->isPlaying());
        // The retried load comes 1.0 s after the clean-up, not earlier.
        audio.env.advance(0.999);
        EXPECT_EQ(audio.backend->itemCount(), static_cast<std::size_t>(failure));
        audio.env.advance(0.001);
        EXPECT_EQ(audio.backend->itemCount(), static_cast<std::size_t>(failure + 1));
        EXPECT_EQ(view->state(), PlayerState::loading());
    }
    // This eleventh failure goes past the limit, and it leaves twelve AudioLoadingFailed posts for
    // eleven failures.
    audio.fail(*view);

    EXPECT_EQ(audio.backend->itemCount(), 11u);
    EXPECT_EQ(audio.posts(AudioLoadingFailed).size(), 12u);
    EXPECT_EQ(view->state(), PlayerState::failed(AudioPlayerError::playbackFailed));
    EXPECT_FALSE(view->isPlaying());
    EXPECT_EQ(view->retryCount(), 0);
    // Giving up keeps the last item and its player, leaves the session on playback, clears the
    // count and isPlaying, and schedules no further load.
    EXPECT_EQ(view->playerItem(), audio.backend->item(10));
    ASSERT_TRUE(view->player());
    EXPECT_EQ(view->player()->currentItem(), view->playerItem());
    EXPECT_EQ(audio.session().category(), media::AVAudioSessionCategoryPlayback);
    audio.env.advance(5.0);
    EXPECT_EQ(audio.backend->itemCount(), 11u);
}

// A failure while paused still cleans up and counts a retry. When the 1.0 s delay passes, the view
// goes idle and no second item is made.
TEST_F(AudioPlayerViewTest, AFailureAfterThePauseEndsIdleWithoutAnotherLoad) {
    auto view = audio.makeView();
    audio.play(*view);
    audio.tap(*view);

    audio.fail(*view);
    EXPECT_EQ(view->state().name(), "failed");
    audio.env.advance(1.0);

    EXPECT_EQ(view->state(), PlayerState::idle());
    EXPECT_EQ(view->retryCount(), 1);
    EXPECT_EQ(audio.backend->itemCount(), 1u);
}

// Two failed loads leave a retry count of 2.
TEST_F(AudioPlayerViewTest, ReadinessResetsTheRetries) {
    auto view = audio.makeView();
    audio.tap(*view);
    audio.fail(*view);
    audio.env.advance(1.0);
    audio.fail(*view);
    audio.env.advance(1.0);
    ASSERT_EQ(view->retryCount(), 2);

    // Readiness resets the count, so the next failure counts 1. Its retry makes the fourth item:
    // the first load, two retries and this one.
    audio.ready(*view);
    EXPECT_EQ(view->retryCount(), 0);
    audio.fail(*view);

    EXPECT_EQ(view->retryCount(), 1);
    audio.env.advance(1.0);
    EXPECT_EQ(audio.backend->itemCount(), 4u);
}

// During the retry wait a tap changes neither the flag nor the state. The pending retry still
// loads the second item on time.
TEST_F(AudioPlayerViewTest, ATapWhileWaitingForARetryChangesNothing) {
    auto view = audio.makeView();
    audio.waitToRetry(*view);

    audio.tap(*view);
    EXPECT_TRUE(view->isPlaying());
    EXPECT_EQ(view->state().name(), "failed");
    audio.env.advance(1.0);

    EXPECT_EQ(audio.backend->itemCount(), 2u);
    EXPECT_EQ(view->state(), PlayerState::loading());
}

// ---- Work that outlives the view

struct PendingCase {
    // name labels the case. leavePending leaves the view with work still queued for later.
    const char* name;
    std::function<void(AudioFixture&, AudioPlayerView&)> leavePending;
};

using AudioPlayerPendingTest = AudioCaseTest<PendingCase>;

// The last owner of the view is released while work is queued. Advancing 2 s covers the 1.0 s
// retry and any queued hops, which must then post, trace and call the session for nothing.
TEST_P(AudioPlayerPendingTest, PendingWorkFindsNoViewAndDoesNothing) {
    auto view = audio.makeView();
    GetParam().leavePending(audio, *view);
    // Posts and traces from before the release are cleared, so only work that runs after it is
    // checked.
    audio.clearPosts();
    view.reset();
    audio.env.trace.clear();

    audio.env.advance(2.0);

    EXPECT_TRUE(audio.posts().empty());
    EXPECT_TRUE(audio.traceOf("player").empty());
    EXPECT_TRUE(audio.sessionCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Work, AudioPlayerPendingTest,
    ::testing::Values(PendingCase{"Retry", &AudioFixture::waitToRetry},
                      PendingCase{"StatusHop",
                                  [](AudioFixture& audio, AudioPlayerView& view) {
                                      audio.tap(view);
                                      view.playerItem()->becomeReady(Time::make(60, 1));
                                  }},
                      PendingCase{
                          "RestoringSeek",
                          [](AudioFixture& audio, AudioPlayerView& view) {
                              audio.play(view);
                              audio.env.advance(3.0);
                              // A pause after 3 s and then a reload, so the load's start restores
                              // 3 s with a seek.
                              audio.tap(view);
                              audio.tap(view);
                              view.playerItem()->becomeReady(Time::make(60, 1));
                              audio.env.mainQueue().runDue(); // start: its seek's completion is queued
                          }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
