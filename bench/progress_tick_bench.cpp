// Cost of one periodic progress update of a playing audio player view: the heap allocations it makes (must
// be 0) and its time. The player's own scheduling of each tick is measured alone, with a do-nothing observer,
// and subtracted, so that what remains is the view's update.
#include "audio/audio_player_view.h"
#include "bench/recorder.h"
#include "bench/stage.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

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

// A view that plays a very long item.
struct PlayingView : bench::Stage {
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
struct BarePlayer : bench::Stage {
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
BENCHMARK(BM_Tick<PlayingView>)->Name("ProgressTick/View")->Apply(bench::Recorder::addLeast);
BENCHMARK(BM_Tick<BarePlayer>)->Name("ProgressTick/BarePlayer")->Apply(bench::Recorder::addLeast);

} // namespace

int main(int argc, char** argv) {
    constexpr int ticks = 10'000;
    const double withView = allocationsPerTick<PlayingView>(ticks);
    const double bare = allocationsPerTick<BarePlayer>(ticks);
    std::printf("allocations per tick: view's progress update %.3f (must be 0); player's scheduling %.3f\n",
                withView - bare, bare);

    bench::Recorder recorder;
    recorder.runAll(argc, argv);
    const auto all = recorder.leastSeconds("ProgressTick/View");
    const auto player = recorder.leastSeconds("ProgressTick/BarePlayer");
    if (all && player)
        std::printf("time per tick: %.1f ns in all, of which the view's progress update %.1f ns\n",
                    *all * 1e9, (*all - *player) * 1e9);
    return withView == bare ? 0 : 1;
}
