// The launch-bundle selection over an updates directory of 10,000 entries, 1,000 of them ".bundle", beside
// a plain POSIX loop that does the least the same answer needs. Prints both times and their ratio, and fails
// when the selection takes more than 1.3 times the loop.
#include "app/app_controller_wrapper.h"
#include "platform/services/update_controller.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr int entries = 10'000;
constexpr int bundles = 1'000;
constexpr double limit = 1.3;

std::string makeUpdatesDirectory() {
    std::string path = (std::filesystem::temp_directory_path() / "apphost-bench-XXXXXX").string();
    if (!::mkdtemp(path.data()))
        std::abort();
    const char* others[] = {".jsbundle", ".json", ".png", ".download-a1b2c3", ".js"};
    for (int i = 0; i < entries; ++i) {
        const bool bundle = i % (entries / bundles) == 0;
        char name[64];
        std::snprintf(name, sizeof name, "update-%05d%s", i, bundle ? ".bundle" : others[i % 5]);
        std::ofstream(path + "/" + name) << "x";
        const timespec time{1'700'000'000 + i % 997, (i * 7919L) % 1'000'000'000L};
        const timespec times[2] = {time, time};
        ::utimensat(AT_FDCWD, (path + "/" + name).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    return path;
}

const std::string& updatesDirectory() {
    static const std::string path = makeUpdatesDirectory();
    return path;
}

// The newest ".bundle" entry by readdir and fstatat without following links.
std::string posixNewestBundle(const std::string& directory) {
    DIR* dir = ::opendir(directory.c_str());
    std::string newest;
    timespec newestTime{};
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::size_t length = std::strlen(entry->d_name);
        if (length < 7 || std::memcmp(entry->d_name + length - 7, ".bundle", 7) != 0)
            continue;
        struct stat status;
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const timespec& t = status.st_mtim;
        if (!found || t.tv_sec > newestTime.tv_sec ||
            (t.tv_sec == newestTime.tv_sec && t.tv_nsec > newestTime.tv_nsec)) {
            found = true;
            newestTime = t;
            newest = entry->d_name;
        }
    }
    ::closedir(dir);
    return directory + "/" + newest;
}

void PosixLoop(benchmark::State& state) {
    const std::string& directory = updatesDirectory();
    for (auto _ : state)
        benchmark::DoNotOptimize(posixNewestBundle(directory));
}

void Selection(benchmark::State& state) {
    services::UpdateController::configure({.updatesDirectory = updatesDirectory()});
    ui::Application application;
    AppControllerWrapper::startUpdatesWithApplication(application, std::nullopt);
    const auto expected = posixNewestBundle(updatesDirectory());
    if (AppControllerWrapper::getLaunchAssetUrl()->path() != expected)
        state.SkipWithError("the selection and the loop disagree");
    for (auto _ : state)
        benchmark::DoNotOptimize(AppControllerWrapper::getLaunchAssetUrl());
}

BENCHMARK(PosixLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(Selection)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration for the comparison.
class Recorder : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    std::filesystem::remove_all(updatesDirectory());
    if (!recorder.seconds.count("PosixLoop") || !recorder.seconds.count("Selection"))
        return 0; // a filter left one out: nothing to compare
    const double loop = recorder.seconds["PosixLoop"];
    const double selection = recorder.seconds["Selection"];
    const double ratio = selection / loop;
    std::printf("POSIX loop %.1f us, selection %.1f us, ratio %.2f (limit %.1f)\n", loop, selection, ratio,
                limit);
    return ratio <= limit ? 0 : 1;
}
