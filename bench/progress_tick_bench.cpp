// Cost of one periodic progress update of a playing audio player view: the heap allocations it makes (must
// be 0) and its time. The player's own scheduling of each tick is measured alone, with a do-nothing observer,
// and subtracted, so that what remains is the view's update.
#include "audio/audio_player_view.h"
#include "platform/foundation/main_queue.h"
#include "platform/media/scripted_backend.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<std::size_t> allocations{0};

} // namespace

// The replaced operators pair malloc with free themselves; the compiler cannot see that through the inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop

namespace {

const foundation::Duration tick = foundation::seconds(0.1);
const media::Time longDuration = media::Time::make(1'000'000'000, 1);

// A main queue on a manual clock and a scripted backend, installed for as long as the stage lives.
struct Stage {
    Stage() {
        foundation::MainQueue::install(queue);
        media::Backend::install(backend);
    }
    ~Stage() {
        media::Backend::install(nullptr);
        foundation::MainQueue::install(nullptr);
    }

    std::shared_ptr<foundation::MainQueue> queue =
        std::make_shared<foundation::MainQueue>(std::make_shared<foundation::ManualClock>());
    std::shared_ptr<media::ScriptedBackend> backend = std::make_shared<media::ScriptedBackend>();
};

// A view that plays a very long item.
struct PlayingView : Stage {
    PlayingView() {
        view->setSourceURL("https://example.com/long.mp3");
        view->playButton()->tap();
        view->playerItem()->becomeReady(longDuration);
        queue->runDue();
    }
    ~PlayingView() { view.reset(); }

    std::shared_ptr<AudioPlayerView> view = AudioPlayerView::create(ui::Rect{{0, 0}, {300, 60}});
};

// A player of the same item with a periodic observer that does nothing: the player's share of a tick.
struct BarePlayer : Stage {
    BarePlayer() {
        player->addPeriodicTimeObserver(media::Time::fromSeconds(0.1, 1'000'000'000), *queue,
                                        [](media::Time) {});
        player->play();
        item->becomeReady(longDuration);
        queue->runDue();
    }
    ~BarePlayer() { player->pause(); }

    std::shared_ptr<media::PlayerItem> item = media::PlayerItem::create(
        media::Asset::create(*foundation::URL::fromString("https://example.com/long.mp3")));
    std::shared_ptr<media::Player> player = media::Player::create(item);
};

template <class Subject> double allocationsPerTick(int ticks) {
    Subject subject;
    const std::size_t before = allocations.load();
    for (int i = 0; i < ticks; ++i)
        subject.queue->advance(tick);
    return static_cast<double>(allocations.load() - before) / ticks;
}

template <class Subject> void BM_Tick(benchmark::State& state) {
    Subject subject;
    for (auto _ : state)
        subject.queue->advance(tick);
}
BENCHMARK(BM_Tick<PlayingView>)->Name("ProgressTick/View");
BENCHMARK(BM_Tick<BarePlayer>)->Name("ProgressTick/BarePlayer");

// Prints as usual and keeps each benchmark's time per iteration, in nanoseconds.
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    constexpr int ticks = 10'000;
    const double withView = allocationsPerTick<PlayingView>(ticks);
    const double bare = allocationsPerTick<BarePlayer>(ticks);
    std::printf("allocations per tick: view's progress update %.3f (must be 0); player's scheduling %.3f\n",
                withView - bare, bare);

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("time per tick: %.1f ns in all, of which the view's progress update %.1f ns\n",
                reporter.nanoseconds["ProgressTick/View"],
                reporter.nanoseconds["ProgressTick/View"] - reporter.nanoseconds["ProgressTick/BarePlayer"]);
    return withView == bare ? 0 : 1;
}
