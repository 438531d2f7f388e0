// Seeking in an audio player view: the fraction of a touch, taps and drags on the progress area, and the
// completion of a seek.
#include "audio/audio_player_view.h"
#include "support/audio_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using media::Time;
using test::AudioCaseTest;
using test::AudioFixture;
using State = ui::GestureRecognizerState;

constexpr double areaY = 22; // inside the 44-point-high area

// Keeps only the player's seek, pause and play lines, so the expectations ignore its other calls.
std::vector<std::string> seeksAndPauses(const AudioFixture& audio) {
    std::vector<std::string> lines;
    for (const auto& line : audio.traceOf("player"))
        if (line.starts_with("seek") || line == "pause" || line == "play")
            lines.push_back(line);
    return lines;
}

// ---- Fraction of a touch

struct FractionCase {
    const char* name;
    double viewWidth; // the area is 92 points narrower, of a negative width below 92 read as its magnitude
    double x;
    std::int64_t target; // in 1/600 s, of a 60-s item
    float bar;
};

using AudioPlayerFractionTest = AudioCaseTest<FractionCase>;

// The frame sets the area width to viewWidth − 92. E.g. 300 gives 208, and a tap at 104 gives 0.5,
// which is 30 s or 18000/600.
TEST_P(AudioPlayerFractionTest, ATapSeeksToItsFractionOfTheArea) {
    auto view = audio.makeView();
    view->setFrame({{0, 0}, {GetParam().viewWidth, 60}});
    view->layoutIfNeeded();
    audio.play(*view);
    // Paused first, so the trace ends at the seek with no play after it.
    audio.tap(*view); // paused, so that a seek to the end does not end the item
    audio.env.trace.clear();

    audio.seekTap(*view, GetParam().x);

    const Time target = Time::make(GetParam().target, 600);
    // The seek pauses the player even though it is already paused.
    EXPECT_EQ(seeksAndPauses(audio), (std::vector<std::string>{"pause", "seek " + target.description()}));
    // The request is exact, in units of 1/600 s, not rounded to whole seconds.
    const auto asked = view->player()->lastSeekTarget();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->value(), GetParam().target);
    EXPECT_EQ(asked->timescale(), 600);
    // Once the seek completes, the bar shows the target as a fraction of the 60-s duration.
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), GetParam().bar);
}

// Touches outside the area clamp to 0 or 1. In a zero-width area (view 92) x = 0 reads as the end
// and only negative x as the start. A view of 10 gives a width of −82 read as 82, so x = 41 is the
// middle.
INSTANTIATE_TEST_SUITE_P(Touches, AudioPlayerFractionTest,
                         ::testing::Values(FractionCase{"LeftOfTheArea", 300, -10, 0, 0},
                                           FractionCase{"LeftEdge", 300, 0, 0, 0},
                                           // 60 s / 208 = 0.2885 s: 173/600 s, not a whole second.
                                           FractionCase{"OnePoint", 300, 1, 173, 173 / 600.0f / 60},
                                           FractionCase{"Middle", 300, 104, 18000, 0.5f},
                                           FractionCase{"Quarter", 300, 52, 9000, 0.25f},
                                           FractionCase{"RightEdge", 300, 208, 36000, 1},
                                           FractionCase{"Beyond", 300, 400, 36000, 1},
                                           FractionCase{"ZeroWidthAtZero", 92, 0, 36000, 1},
                                           FractionCase{"ZeroWidthRight", 92, 5, 36000, 1},
                                           FractionCase{"ZeroWidthLeft", 92, -5, 0, 0},
                                           FractionCase{"NegativeWidthLeft", 10, -5, 0, 0},
                                           FractionCase{"NegativeWidthMiddle", 10, 41, 18000, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

class AudioPlayerSeekingTest : public ::testing::Test {
  protected:
    AudioFixture audio;
};

// Even a touch reported as began seeks. The playing view pauses, seeks to 30 s and plays again.
TEST_F(AudioPlayerSeekingTest, ATapSeeksWhateverTheRecognisersState) {
    auto view = audio.makeView();
    audio.play(*view);
    audio.env.trace.clear();

    view->seekGesture()->simulateTouch(*view->progressContainer(), {104, areaY}, State::began);
    audio.env.settle();

    EXPECT_EQ(seeksAndPauses(audio), (std::vector<std::string>{"pause", "seek 30.000", "play"}));
}

// ---- Drags

struct DragCase {
    State state;
    float bar; // after a drag through 0.25 reported with `state` at 0.75
    bool seeks;
};

using AudioPlayerDragTest = AudioCaseTest<DragCase>;

// A drag begins at 52 (0.25 of the 208-point area) and then reports 156 (0.75) with each state.
TEST_P(AudioPlayerDragTest, ADragMovesTheBarAndSeeksOnlyWhereItEnds) {
    auto view = audio.makeView();
    audio.play(*view);
    auto& pan = *view->panGesture();
    pan.simulateTouch(*view->progressContainer(), {52, areaY}, State::began);
    audio.env.trace.clear();

    // Began and changed move the bar without seeking. Ended seeks. The other states leave the bar
    // at the 0.25 the drag began with.
    pan.simulateTouch(*view->progressContainer(), {156, areaY}, GetParam().state);
    audio.env.settle();

    EXPECT_FLOAT_EQ(view->progressBar()->progress(), GetParam().bar);
    // 45 s is 0.75 of the 60-s item.
    const std::vector<std::string> seek{"pause", "seek 45.000", "play"};
    EXPECT_EQ(seeksAndPauses(audio), GetParam().seeks ? seek : std::vector<std::string>{});
    // The view stays playing in every case, since the seek resumes it.
    EXPECT_EQ(view->state(), PlayerState::playing());
}

INSTANTIATE_TEST_SUITE_P(
    States, AudioPlayerDragTest,
    ::testing::Values(DragCase{State::began, 0.75f, false}, DragCase{State::changed, 0.75f, false},
                      DragCase{State::ended, 0.75f, true}, DragCase{State::possible, 0.25f, false},
                      DragCase{State::cancelled, 0.25f, false}, DragCase{State::failed, 0.25f, false}));

// Where the area's width is negative, a drag at its start shows 0, not a negative zero or a fraction whose
// sign the width turned.
TEST_F(AudioPlayerSeekingTest, ADragInAnAreaOfNegativeWidthReadsTheWidthAsAMagnitude) {
    // Views of 10, 0 and 91 points give areas of −82, −92 and −1. Only x = 41 in the 82-point
    // magnitude reaches 0.5.
    struct Case {
        double viewWidth;
        double x;
        float bar;
    };
    for (const auto& c :
         {Case{10, -5, 0}, Case{10, 0, 0}, Case{0, 0, 0}, Case{91, 0, 0}, Case{10, 41, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.viewWidth << " " << c.x);
        auto view = audio.makeView();
        view->setFrame({{0, 0}, {c.viewWidth, 60}});
        view->layoutIfNeeded();

        view->panGesture()->simulateTouch(*view->progressContainer(), {c.x, areaY}, State::began);

        EXPECT_FLOAT_EQ(view->progressBar()->progress(), c.bar);
        // Rules out a negative zero, which compares equal to 0 in the line above.
        EXPECT_FALSE(std::signbit(view->progressBar()->progress()));
    }
}

// With no player, the bar follows only began and changed, ending at changed's 0.5. Ended would
// seek, but there is nothing to seek.
TEST_F(AudioPlayerSeekingTest, ADragWithoutAPlayerMovesOnlyTheBar) {
    auto view = audio.makeView();
    auto& pan = *view->panGesture();
    pan.simulateTouch(*view->progressContainer(), {52, areaY}, State::began);
    pan.simulateTouch(*view->progressContainer(), {104, areaY}, State::changed);
    pan.simulateTouch(*view->progressContainer(), {156, areaY}, State::ended);
    audio.env.settle();

    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.5f);
    EXPECT_TRUE(audio.traceOf("player").empty());
}

// ---- Nothing to seek in

struct NoSeekCase {
    const char* name;
    std::function<void(AudioFixture&, AudioPlayerView&)> reach;
};

using AudioPlayerNoSeekTest = AudioCaseTest<NoSeekCase>;

// A tap at the middle of a view with nothing seekable.
TEST_P(AudioPlayerNoSeekTest, ATapNeitherPausesNorSeeksNorMovesTheBar) {
    auto view = audio.makeView();
    GetParam().reach(audio, *view);
    const PlayerState state = view->state();
    // A progress no view state would show, so any change to the bar is visible.
    view->progressBar()->setProgress(0.3f);
    audio.env.trace.clear();

    audio.seekTap(*view, 104);

    EXPECT_TRUE(audio.traceOf("player").empty());
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.3f);
    EXPECT_EQ(view->state(), state);
}

// The cases are no player, no ready duration, a pending retry, an ended item, and durations that
// are not finite.
INSTANTIATE_TEST_SUITE_P(
    Views, AudioPlayerNoSeekTest,
    ::testing::Values(
        NoSeekCase{"Idle", [](AudioFixture&, AudioPlayerView&) {}},
        NoSeekCase{"Loading", [](AudioFixture& audio, AudioPlayerView& view) { audio.tap(view); }},
        NoSeekCase{"WaitingToRetry", &AudioFixture::waitToRetry},
        NoSeekCase{"AfterTheEnd", &AudioFixture::playToTheEnd},
        NoSeekCase{"IndefiniteDuration",
                   [](AudioFixture& audio, AudioPlayerView& view) { audio.play(view, Time::indefinite()); }},
        // A seek to infinity would never finish, leaving the player paused for good while the view shows
        // playing.
        NoSeekCase{
            "PositiveInfiniteDuration",
            [](AudioFixture& audio, AudioPlayerView& view) { audio.play(view, Time::positiveInfinity()); }},
        NoSeekCase{
            "NegativeInfiniteDuration",
            [](AudioFixture& audio, AudioPlayerView& view) { audio.play(view, Time::negativeInfinity()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Seeks and playback

TEST_F(AudioPlayerSeekingTest, ASeekWhilePlayingPausesTheSeeksAndResumes) {
    // A view that has played 10 s is tapped at the middle.
    auto view = audio.makeView();
    audio.play(*view);
    audio.env.advance(10.0);
    audio.env.trace.clear();

    view->seekGesture()->simulateTap(*view->progressContainer(), {104, areaY});
    // Until the seek completes the player is paused, while the view still shows playing and the
    // pause image.
    EXPECT_FALSE(view->player()->isPlaying());
    EXPECT_EQ(view->state(), PlayerState::playing());
    EXPECT_EQ(view->playButton()->imageForState(ui::ControlState::normal)->name(), "pause.fill");
    audio.env.settle();

    // After completion the player resumes from 30 s.
    EXPECT_TRUE(view->player()->isPlaying());
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.5f);
    EXPECT_EQ(view->player()->currentTime().seconds(), 30.0);
    // The seek does not record a saved position.
    EXPECT_EQ(view->lastPlaybackTime(), Time::zero());
    EXPECT_TRUE(view->isPlaying());
}

// A view paused at 10 s is tapped to 30 s. The next play starts from 10 s, not 30 s.
TEST_F(AudioPlayerSeekingTest, ASeekWhilePausedIsNotKeptForTheNextPlay) {
    auto view = audio.makeView();
    audio.play(*view);
    audio.env.advance(10.0);
    audio.tap(*view);

    audio.seekTap(*view, 104);
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.5f);
    EXPECT_FALSE(view->player()->isPlaying());
    EXPECT_EQ(view->state(), PlayerState::paused());

    audio.env.trace.clear();
    audio.play(*view);
    // The restart seeks to the saved 10 s. The trace holds two seeks and two plays.
    EXPECT_EQ(seeksAndPauses(audio),
              (std::vector<std::string>{"seek 10.000", "seek 10.000", "play", "play"}));
}

// Seeks are set never to complete before a tap while playing at 6 s.
TEST_F(AudioPlayerSeekingTest, AnUnfinishedSeekLeavesThePlayerPausedAndTheBarAlone) {
    auto view = audio.makeView();
    audio.play(*view);
    audio.env.advance(6.0);
    audio.backend->setSeeksFinish(false);

    audio.seekTap(*view, 104);

    EXPECT_FALSE(view->player()->isPlaying());
    // The bar stays at 6/60 = 0.1, and the view still reports playing over a paused player.
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.1f);
    EXPECT_EQ(view->state(), PlayerState::playing());
    EXPECT_TRUE(view->isPlaying());
}

// The first seek (15 s) never completes and the second (45 s) does. The bar takes the second's
// 0.75.
TEST_F(AudioPlayerSeekingTest, OfTwoQuickSeeksTheFinishedOneSetsTheBarAndResumes) {
    auto view = audio.makeView();
    audio.play(*view);
    audio.backend->setSeeksFinish(false);
    view->seekGesture()->simulateTap(*view->progressContainer(), {52, areaY});
    audio.backend->setSeeksFinish(true);
    view->seekGesture()->simulateTap(*view->progressContainer(), {156, areaY});
    audio.env.settle();

    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 0.75f);
    EXPECT_TRUE(view->player()->isPlaying());
}

// The seek completes after the item holding it was replaced.
TEST_F(AudioPlayerSeekingTest, TheCompletionReadsTheDurationOfTheItemHeldWhenItRuns) {
    auto view = audio.makeView();
    audio.play(*view);
    view->seekGesture()->simulateTap(*view->progressContainer(), {156, areaY}); // to 45 s of 60
    // Before the completion runs, the item ends and a new load makes a 10-s item.
    view->playerItem()->playToEnd();
    // After the item ends, a tap starts a new load, and the new item becomes ready with a 10-s
    // duration.
    view->playButton()->tap();
    view->playerItem()->becomeReady(Time::make(10, 1));
    audio.env.settle();

    // The completion divides the 45-s target by the new item's 10 s.
    EXPECT_FLOAT_EQ(view->progressBar()->progress(), 4.5f); // not clamped
}

// The bar is kept alive past the view so the check can read it.
TEST_F(AudioPlayerSeekingTest, AViewDestroyedBeforeItsSeekCompletesIsNotTouched) {
    auto view = audio.makeView();
    audio.play(*view);
    auto bar = view->progressBar();
    view->seekGesture()->simulateTap(*view->progressContainer(), {104, areaY});
    view.reset();
    audio.env.trace.clear();

    audio.env.settle();

    // The pending completion touches neither player nor bar once the view is gone.
    EXPECT_TRUE(audio.env.trace.lines().empty());
    EXPECT_EQ(bar->progress(), 0.0f);
}

} // namespace
