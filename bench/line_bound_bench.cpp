// The worst that one scenario line can cost the simulated device, within its bounds:
// - a wait that runs the device's whole bound of main-queue tasks, each the progress tick of a playing audio
//   player view. Views stop each other, so one plays at a time; the run is made with one view and with a
//   thousand views that each started and were stopped by the next, to show that a tick does not cost more
//   with them;
// - the end of an interruption with as many players mounted as the device allows: every view starts again
//   and stops all the others.
// The lines that the platform records are written out as the device writes its transcript, one flushed line
// at a time (to /dev/null). Prints each line's time and fails when one passes 5 s.
#include "audio/audio_player_view.h"
#include "bench/recorder.h"
#include "bench/stage.h"
#include "platform/device/context.h"
#include "platform/device/printable.h"
#include "platform/foundation/console.h"
#include "platform/media/audio_session.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int oneView = 1;
constexpr int manyViews = 1'000;
constexpr double limitSeconds = 5;

// While it lives, trace and console lines go out as the device's transcript does.
class TranscriptToNowhere {
  public:
    TranscriptToNowhere() {
        foundation::Trace::setSink(write);
        foundation::Console::setSink(write);
    }
    ~TranscriptToNowhere() {
        foundation::Trace::setSink(nullptr);
        foundation::Console::setSink(nullptr);
    }
    TranscriptToNowhere(const TranscriptToNowhere&) = delete;
    TranscriptToNowhere& operator=(const TranscriptToNowhere&) = delete;

  private:
    static void write(const std::string& line) {
        static std::FILE* const nowhere = std::fopen("/dev/null", "w");
        const std::string text = device::printable(line) + '\n';
        std::fwrite(text.data(), 1, text.size(), nowhere);
        std::fflush(nowhere);
    }
};

// Views that each loaded a very long item and played it, stopping the one before: the last one plays.
std::vector<std::shared_ptr<AudioPlayerView>> viewsPlayingInTurn(bench::Stage& stage, int count) {
    std::vector<std::shared_ptr<AudioPlayerView>> views;
    views.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto view = AudioPlayerView::create(ui::Rect{{0, 0}, {300, 60}});
        view->setSourceURL("https://example.com/long.mp3");
        view->playButton()->tap();
        view->playerItem()->becomeReady(media::Time::make(1'000'000'000, 1));
        stage.queue->runDue();
        views.push_back(std::move(view));
    }
    return views;
}

// A wait of the longest duration, which the bound stops.
void WorstWait(benchmark::State& state) {
    bench::Stage stage;
    const auto views = viewsPlayingInTurn(stage, static_cast<int>(state.range(0)));
    const TranscriptToNowhere transcript;
    for (auto _ : state) {
        std::size_t budget = device::maxTasksPerLine;
        if (stage.queue->advance(foundation::seconds(device::maxDurationSeconds), budget))
            state.SkipWithError("the wait ended before the bound");
    }
}
BENCHMARK(WorstWait)
    ->Arg(oneView)
    ->Arg(manyViews)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Recorder::addLeast);

// `interruption ended 1` with the most players mounted, each holding a player.
void InterruptionEndWithMostPlayers(benchmark::State& state) {
    bench::Stage stage;
    const auto views = viewsPlayingInTurn(stage, static_cast<int>(device::maxMountedPlayers));
    const foundation::Value mayResume{{media::AVAudioSessionInterruptionTypeKey, std::uint64_t{0}},
                                      {media::AVAudioSessionInterruptionOptionKey, std::uint64_t{1}}};
    const TranscriptToNowhere transcript;
    for (auto _ : state) {
        media::AudioSession::sharedInstance()->postInterruption(mayResume);
        stage.queue->runDue();
    }
}
BENCHMARK(InterruptionEndWithMostPlayers)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Recorder::addLeast);

} // namespace

int main(int argc, char** argv) {
    bench::Recorder recorder;
    recorder.runAll(argc, argv);
    const struct {
        std::string name;
        std::string line;
    } lines[] = {
        {"WorstWait/" + std::to_string(oneView),
         "a wait of " + std::to_string(device::maxTasksPerLine) + " tasks with 1 view"},
        {"WorstWait/" + std::to_string(manyViews), "a wait of " + std::to_string(device::maxTasksPerLine) +
                                                       " tasks with " + std::to_string(manyViews) + " views"},
        {"InterruptionEndWithMostPlayers",
         "the end of an interruption with " + std::to_string(device::maxMountedPlayers) + " players"},
    };
    bool within = true;
    for (const auto& line : lines) {
        const auto seconds = recorder.leastSeconds(line.name);
        if (!seconds)
            continue; // left out by a filter, or failed
        std::printf("%s: %.2f s (limit %.0f s)\n", line.line.c_str(), *seconds, limitSeconds);
        within = within && *seconds <= limitSeconds;
    }
    std::printf("worst line within %.0f s: %s\n", limitSeconds, within ? "yes" : "NO");
    if (recorder.anyFailed())
        std::printf("a benchmark failed\n");
    return within && !recorder.anyFailed() ? 0 : 1;
}
