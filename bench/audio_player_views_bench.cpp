// Stop-all and teardown over 1,000 and 10,000 audio player views, each loading its own source, so that each
// holds a player and five registrations in the notification centre (one of them limited to its item). Prints
// the cost per view of both at both sizes, and fails when the larger size costs more than 3 times as much per
// view as the smaller: both must grow linearly with the number of views.
#include "audio/audio_player_module.h"
#include "audio/audio_player_view.h"
#include "bench/recorder.h"
#include "bench/stage.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int fewViews = 1'000;
constexpr int manyViews = 10'000;
constexpr double limit = 3;

std::vector<std::shared_ptr<AudioPlayerView>> loadingViews(int count) {
    std::vector<std::shared_ptr<AudioPlayerView>> views;
    views.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto view = AudioPlayerView::create(ui::Rect{{0, 0}, {300, 60}});
        view->setSourceURL("https://example.com/" + std::to_string(i) + ".mp3");
        view->playButton()->tap();
        views.push_back(std::move(view));
    }
    return views;
}

// The module's call and its post on the main queue, which pauses every view.
void StopAll(benchmark::State& state) {
    bench::Stage stage;
    const auto views = loadingViews(static_cast<int>(state.range(0)));
    AudioPlayerModule module;
    for (auto _ : state) {
        module.stopAll();
        stage.queue->runDue();
    }
}

// Dropping the last reference to every view, in the order they were made.
void Teardown(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh stage each time: the backend's record of every item made goes with it.
        auto stage = std::make_unique<bench::Stage>();
        auto views = loadingViews(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        views.clear();
        state.PauseTiming();
        stage.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(StopAll)
    ->Arg(fewViews)
    ->Arg(manyViews)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Recorder::addLeast);
BENCHMARK(Teardown)
    ->Arg(fewViews)
    ->Arg(manyViews)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::Recorder::addLeast);

} // namespace

int main(int argc, char** argv) {
    bench::Recorder recorder;
    recorder.runAll(argc, argv);
    bool linear = true;
    for (const std::string name : {"StopAll", "Teardown"}) {
        const auto few = recorder.leastSeconds(name + "/" + std::to_string(fewViews));
        const auto many = recorder.leastSeconds(name + "/" + std::to_string(manyViews));
        if (!few || !many)
            continue; // left out by a filter, or failed
        const double perFew = *few / fewViews;
        const double perMany = *many / manyViews;
        std::printf("%-8s per view: %.3f us at %d views, %.3f us at %d views, growth %.2f\n", name.c_str(),
                    perFew * 1e6, fewViews, perMany * 1e6, manyViews, perMany / perFew);
        linear = linear && perMany <= limit * perFew;
    }
    std::printf("per-view cost at %d views within %.0f times that at %d: %s\n", manyViews, limit, fewViews,
                linear ? "yes" : "NO");
    if (recorder.anyFailed())
        std::printf("a benchmark failed\n");
    return linear && !recorder.anyFailed() ? 0 : 1;
}
