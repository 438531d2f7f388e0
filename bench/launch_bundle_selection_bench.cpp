// The launch-bundle selection over updates directories of every shape it meets (1,000, 10,000 and 100,000
// entries; a tenth or all of them ".bundle", or a tenth ".jsbundle" and no ".bundle"), each beside a plain
// POSIX loop that does the least the same answer needs for that shape. The two run in turns and their CPU
// times are compared run by run; prints each shape's median ratio over the runs, and fails when one exceeds
// 1.3 or the two answers differ. A shape's directory is made when the shape first runs, so that a filter that
// leaves shapes out spares their files.
#include "app/app_controller_wrapper.h"
#include "bench/recorder.h"
#include "platform/services/update_controller.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

namespace {

constexpr double limit = 1.3;

struct Shape {
    int entries;
    int percentQualifying; // of the entries, those that end in the suffix
    std::string_view suffix;

    std::string name() const {
        return std::to_string(entries) + " entries, " + std::to_string(percentQualifying) + "% " +
               std::string(suffix);
    }
};

const Shape shapes[] = {
    {1'000, 10, ".bundle"},   {1'000, 100, ".bundle"},   {1'000, 10, ".jsbundle"},
    {10'000, 10, ".bundle"},  {10'000, 100, ".bundle"},  {10'000, 10, ".jsbundle"},
    {100'000, 10, ".bundle"}, {100'000, 100, ".bundle"}, {100'000, 10, ".jsbundle"},
};

// Empty files (the selection reads no content) with modification times that repeat now and then, so that
// ties between equal dates occur.
std::string makeUpdatesDirectory(const Shape& shape) {
    std::string path = (std::filesystem::temp_directory_path() / "apphost-bench-XXXXXX").string();
    if (!::mkdtemp(path.data()))
        std::abort();
    const char* others[] = {".json", ".png", ".download-a1b2c3", ".js", ".bundle.tmp"};
    const int every = 100 / shape.percentQualifying;
    for (int i = 0; i < shape.entries; ++i) {
        const std::string name =
            "update-" + std::to_string(i) + (i % every == 0 ? std::string(shape.suffix) : others[i % 5]);
        const std::string file = path + "/" + name;
        const int descriptor = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
        if (descriptor < 0)
            std::abort();
        const timespec time{1'700'000'000 + i % 997, (i % 3) * 1'000L};
        const timespec times[2] = {time, time};
        ::futimens(descriptor, times);
        ::close(descriptor);
    }
    return path;
}

// The newest entry ending in ".bundle", by readdir and fstatat without following links, the first listed
// winning among equal dates. With `fallback`, also the newest ".jsbundle", answered when no ".bundle" is
// found.
std::string posixNewest(const std::string& directory, bool fallback) {
    DIR* dir = ::opendir(directory.c_str());
    std::string newest[2];
    timespec newestTime[2]{};
    bool found[2] = {false, false};
    while (const dirent* entry = ::readdir(dir)) {
        const std::size_t length = std::strlen(entry->d_name);
        int pass;
        if (length >= 7 && std::memcmp(entry->d_name + length - 7, ".bundle", 7) == 0)
            pass = 0;
        else if (fallback && length >= 9 && std::memcmp(entry->d_name + length - 9, ".jsbundle", 9) == 0)
            pass = 1;
        else
            continue;
        struct stat status;
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const timespec& t = status.st_mtim;
        if (!found[pass] || t.tv_sec > newestTime[pass].tv_sec ||
            (t.tv_sec == newestTime[pass].tv_sec && t.tv_nsec > newestTime[pass].tv_nsec)) {
            found[pass] = true;
            newestTime[pass] = t;
            newest[pass].assign(entry->d_name, length);
        }
    }
    ::closedir(dir);
    if (!found[0] && !found[1])
        return {};
    return directory + "/" + newest[found[0] ? 0 : 1];
}

bool needsFallback(const Shape& shape) {
    return shape.suffix != ".bundle";
}

// The CPU time that `work` takes on this thread, in seconds.
template <class Work> double cpuSeconds(Work&& work) {
    timespec start, end;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) +
           static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// The selection and the loop in turns, each leading every other iteration, so that both meet the same state
// of the machine and of the kernel's caches; each run's ratio is of their sums. Makes the shape's directory
// into `made` on the first run.
void SelectionBesideLoop(benchmark::State& state, const Shape& shape, std::string* made) {
    if (made->empty())
        *made = makeUpdatesDirectory(shape);
    const std::string& directory = *made;
    services::UpdateController::configure({.updatesDirectory = directory});
    ui::Application application;
    AppControllerWrapper::startUpdatesWithApplication(application, std::nullopt);
    const auto answer = AppControllerWrapper::getLaunchAssetUrl();
    if (!answer || answer->path() != posixNewest(directory, needsFallback(shape)))
        state.SkipWithError("the selection and the loop disagree");
    double loop = 0;
    double selection = 0;
    const auto runLoop = [&] {
        loop += cpuSeconds([&] { benchmark::DoNotOptimize(posixNewest(directory, needsFallback(shape))); });
    };
    const auto runSelection = [&] {
        selection += cpuSeconds([] { benchmark::DoNotOptimize(AppControllerWrapper::getLaunchAssetUrl()); });
    };
    bool loopFirst = true;
    for (auto _ : state) {
        if (loopFirst) {
            runLoop();
            runSelection();
        } else {
            runSelection();
            runLoop();
        }
        loopFirst = !loopFirst;
    }
    state.counters["loop_us"] = benchmark::Counter(loop * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["selection_us"] = benchmark::Counter(selection * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = loop > 0 ? selection / loop : 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string directories[std::size(shapes)]; // each made when its shape first runs
    for (std::size_t i = 0; i < std::size(shapes); ++i) {
        benchmark::RegisterBenchmark(shapes[i].name().c_str(), SelectionBesideLoop, shapes[i],
                                     &directories[i])
            ->Unit(benchmark::kMicrosecond);
    }
    bench::Recorder recorder;
    recorder.runAll(argc, argv);
    for (const auto& directory : directories) {
        if (!directory.empty())
            std::filesystem::remove_all(directory);
    }

    bool withinLimit = true;
    for (const Shape& shape : shapes) {
        const auto loop = recorder.counter(shape.name(), "median", "loop_us");
        const auto selection = recorder.counter(shape.name(), "median", "selection_us");
        const auto ratio = recorder.counter(shape.name(), "median", "ratio");
        if (!loop || !selection || !ratio)
            continue; // left out by a filter, or failed
        std::printf("%-28s POSIX loop %9.1f us, selection %9.1f us, ratio %.2f\n", shape.name().c_str(),
                    *loop, *selection, *ratio);
        withinLimit = withinLimit && *ratio <= limit;
    }
    std::printf("each ratio (the median over the runs) within %.1f: %s\n", limit, withinLimit ? "yes" : "NO");
    if (recorder.anyFailed())
        std::printf("a benchmark failed\n");
    return withinLimit && !recorder.anyFailed() ? 0 : 1;
}
