// The worst that one scenario line can cost the simulated device: a wait that runs the device's whole bound
// of main-queue tasks, each the progress tick of a playing audio player view. Views stop each other, so one
// plays at a time; the run is made with one view and with a thousand views that each started and were
// stopped by the next, to show that a tick does not cost more with them. Prints the line's time at both and
// fails when either passes 5 s.
#include "audio/audio_player_view.h"
#include "bench/recorder.h"
#include "bench/stage.h"
#include "platform/device/context.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int oneView = 1;
constexpr int manyViews = 1'000;
constexpr double limitSeconds = 5;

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
void WorstLine(benchmark::State& state) {
    bench::Stage stage;
    const auto views = viewsPlayingInTurn(stage, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t budget = device::maxTasksPerLine;
        if (stage.queue->advance(foundation::seconds(device::maxDurationSeconds), budget))
            state.SkipWithError("the wait ended before the bound");
    }
}
BENCHMARK(WorstLine)
    ->Arg(oneView)
    ->Arg(manyViews)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Recorder::addLeast);

} // namespace

int main(int argc, char** argv) {
    bench::Recorder recorder;
    recorder.runAll(argc, argv);
    bool within = true;
    for (const int views : {oneView, manyViews}) {
        const auto seconds = recorder.leastSeconds("WorstLine/" + std::to_string(views));
        if (!seconds)
            continue; // left out by a filter, or failed
        std::printf("a line of %zu tasks with %d view(s): %.2f s (limit %.0f s)\n", device::maxTasksPerLine,
                    views, *seconds, limitSeconds);
        within = within && *seconds <= limitSeconds;
    }
    std::printf("worst line within %.0f s: %s\n", limitSeconds, within ? "yes" : "NO");
    if (recorder.anyFailed())
        std::printf("a benchmark failed\n");
    return within && !recorder.anyFailed() ? 0 : 1;
}
