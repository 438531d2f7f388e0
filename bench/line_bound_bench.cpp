// The costliest scenario line of each kind within the device's limits, run as a user runs it: the apphost
// executable as a child process, its transcript written to /dev/null. A line's time is the least wall time of
// the scenario with the line, less the least of the same scenario without it (its set-up), over a few runs;
// its memory is the peak resident memory of the run. Prints each line's figures and fails when a line takes
// more than 5 s, a run more than 512 MiB, or apphost does not exit 0 (every case stays within the limits, so
// it must run to its end). The scenarios go into a fresh folder of $TMPDIR, each written when its case first
// runs, and the folder is removed before the program exits.
#include "bench/recorder.h"
#include "platform/device/context.h"
#include "platform/foundation/value.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double limitSeconds = 5;
constexpr double limitMiB = 512;
constexpr std::size_t progressTicksPerSecond = 10; // of a playing audio player view
constexpr std::size_t manyLines = 6'000'000; // a device that held the whole scenario would need some 600 MiB

struct Case {
    std::string name;
    std::string setUp; // the lines after `launch` that the costly line needs
    // The line measured, or many lines for a scenario measured for its memory. Made only to be written into
    // its scenario, as the bench holds no large text while apphost runs (see runApphost).
    std::function<std::string()> costly;
    bool oneLine = true;
};

// `head`, as many `item`s as fit with `separator` between them, and `tail`: at most `bytes` in all.
std::string filled(std::string_view head, std::string_view item, std::string_view separator,
                   std::string_view tail, std::size_t bytes) {
    const std::size_t count =
        (bytes - head.size() - tail.size() + separator.size()) / (item.size() + separator.size());
    std::string text(head);
    text.reserve(bytes);
    for (std::size_t i = 0; i < count; ++i)
        text.append(i ? separator : "").append(item);
    return text.append(tail);
}

// `count` copies of `line`, each ended.
std::string repeatedLine(std::string_view line, std::size_t count) {
    std::string text;
    text.reserve(count * (line.size() + 1));
    for (std::size_t i = 0; i < count; ++i)
        text.append(line).append("\n");
    return text;
}

// Mounts players p1, p2, ...; with `playing`, each loads an item of a million seconds and plays it, stopping
// the one before.
std::string players(std::size_t count, bool playing) {
    const std::string source = "https://example.com/p.mp3";
    std::string lines = playing ? "platform media " + source + " 1000000\n" : "";
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string id = "p" + std::to_string(i);
        lines += "mount " + id + "\n";
        if (playing)
            lines += "prop " + id + " sourceURL \"" + source + "\"\ntap " + id + "\n";
    }
    return lines;
}

std::string mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// A remote notification whose user info holds, under "a", an array of as many `item`s as the argument takes.
std::string remoteNotification(std::string_view item) {
    return "remote-notification " + filled(R"({"a":[)", item, ",", "]}", device::maxArgumentBytes) + "\n";
}

std::vector<Case> makeCases() {
    using device::maxArgumentBytes, device::maxLineBytes, device::maxMountedPlayers;
    const std::string mostPlayers = std::to_string(maxMountedPlayers) + " players";
    const std::string argument = mebibytes(maxArgumentBytes);
    return {
        {"remote-notification, " + argument + " of numbers", "", [] { return remoteNotification("0"); }},
        {"remote-notification, " + argument + " of empty objects", "",
         [] { return remoteNotification("{}"); }},
        {"remote-notification, " + argument + " of arrays " + std::to_string(foundation::maxJsonDepth) +
             " levels deep",
         "",
         [] {
             // The object is the first level and the array under "a" the second.
             const std::size_t depth = foundation::maxJsonDepth - 2;
             return remoteNotification(std::string(depth, '[') + std::string(depth, ']'));
         }},
        {"prop sourceURL, a URL of " + std::to_string(device::maxSourceURLBytes >> 10) + " KiB", "mount p\n",
         [] {
             // The string within the quotes is as long as a source URL may be.
             return "prop p sourceURL " +
                    filled("\"https://example.com/", "a", "", "\"", device::maxSourceURLBytes + 2) + "\n";
         }},
        {"open-url, a URL of " + argument, "",
         [] { return "open-url " + filled("https://example.com/", "a", "", "", maxArgumentBytes) + "\n"; }},
        {"interruption raw of " + argument + ", " + mostPlayers, players(maxMountedPlayers, false),
         [] {
             return "interruption raw " +
                    filled(R"({"AVAudioSessionInterruptionTypeKey":1,"x":[)", "0", ",", "]}",
                           maxArgumentBytes) +
                    "\n";
         }},
        {"the end of an interruption with " + mostPlayers, players(maxMountedPlayers, true),
         [] { return std::string("interruption ended 1\n"); }},
        {"a wait of " + std::to_string(device::maxTasksPerLine) + " tasks", players(1, true),
         [] { return "wait " + std::to_string(device::maxTasksPerLine / progressTicksPerSecond) + "\n"; }},
        {"a comment of " + mebibytes(maxLineBytes), "",
         [] { return filled("#", "x", "", "", maxLineBytes) + "\n"; }},
        {"a comment of " + std::to_string(maxLineBytes / 2) + " words", "",
         [] { return filled("#", "a", " ", "", maxLineBytes) + "\n"; }},
        {"wait with " + mebibytes(maxLineBytes) + " of white space", "",
         [] { return filled("wait", " ", "", "0", maxLineBytes) + "\n"; }},
        {std::to_string(manyLines) + " lines of wait 0", "", [] { return repeatedLine("wait 0", manyLines); },
         false},
    };
}

struct Run {
    std::string failure; // empty when apphost exited 0
    double seconds = 0;
    double peakMiB = 0;
};

// Runs apphost on the scenario, its transcript to /dev/null and its standard error into `errors`. The child's
// peak resident memory counts what it shares with this process until it execs: fork() shares only what this
// process holds at that moment, a few MiB (posix_spawn() would share this process's own peak).
Run runApphost(const std::string& scenario, const std::string& errors) {
    std::string executable = APPHOST_EXECUTABLE, argument = scenario;
    char* arguments[] = {executable.data(), argument.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int output = ::open("/dev/null", O_WRONLY);
        const int error = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output >= 0 && error >= 0 && ::dup2(output, STDOUT_FILENO) >= 0 &&
            ::dup2(error, STDERR_FILENO) >= 0)
            ::execv(arguments[0], arguments);
        _exit(127);
    }
    if (child < 0)
        return {std::string("cannot start apphost: ") + std::strerror(errno)};
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Run run{"", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024}; // ru_maxrss is in KiB
    if (WIFSIGNALED(status))
        run.failure = "apphost was killed by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) == 127)
        run.failure = "cannot run " + executable;
    else if (WEXITSTATUS(status) != 0)
        run.failure = "apphost exited with status " + std::to_string(WEXITSTATUS(status));
    return run;
}

std::string contents(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// Runs the case's scenario, with its costly line or only its set-up, written into `path` on the first run.
void Scenario(benchmark::State& state, const Case* scenarioCase, bool withLine, std::string path,
              std::string errors) {
    if (!std::filesystem::exists(path))
        std::ofstream(path, std::ios::binary)
            << "launch\n" + scenarioCase->setUp + (withLine ? scenarioCase->costly() : "");
    for (auto _ : state) {
        const Run run = runApphost(path, errors);
        if (!run.failure.empty()) {
            std::cerr << run.failure << " on " << path << ":\n" << contents(errors);
            state.SkipWithError(run.failure.c_str());
            break;
        }
        state.SetIterationTime(run.seconds);
        state.counters["seconds"] = run.seconds;
        state.counters["peak_MiB"] = run.peakMiB;
    }
}

std::string setUpName(const Case& scenarioCase) {
    return scenarioCase.name + ", set-up only";
}

} // namespace

int main(int argc, char** argv) {
    std::string folder = (std::filesystem::temp_directory_path() / "apphost-line-bound-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        std::perror("line_bound_bench: cannot make a folder for the scenarios");
        return 1;
    }
    const std::vector<Case> cases = makeCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        for (const bool withLine : {false, true}) {
            const std::string path =
                folder + "/" + std::to_string(i) + (withLine ? "-line" : "-set-up") + ".scenario";
            benchmark::RegisterBenchmark((withLine ? cases[i].name : setUpName(cases[i])).c_str(), Scenario,
                                         &cases[i], withLine, path, folder + "/stderr")
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Apply(bench::Recorder::addLeast)
                ->ComputeStatistics("most", [](const std::vector<double>& values) {
                    return *std::max_element(values.begin(), values.end());
                });
        }
    }
    bench::Recorder recorder;
    recorder.runAll(argc, argv);
    std::filesystem::remove_all(folder);

    bool within = true;
    for (const Case& scenarioCase : cases) {
        const auto lineSeconds = recorder.counter(scenarioCase.name, "least", "seconds");
        const auto setUpSeconds = recorder.counter(setUpName(scenarioCase), "least", "seconds");
        const auto lineMiB = recorder.counter(scenarioCase.name, "most", "peak_MiB");
        const auto setUpMiB = recorder.counter(setUpName(scenarioCase), "most", "peak_MiB");
        if (!lineSeconds || !setUpSeconds || !lineMiB || !setUpMiB)
            continue; // left out by a filter, or failed
        const double seconds = std::max(0.0, *lineSeconds - *setUpSeconds);
        const double peakMiB = std::max(*lineMiB, *setUpMiB);
        char timeLimit[32] = "limit ";
        if (scenarioCase.oneLine)
            std::snprintf(timeLimit, sizeof timeLimit, "limits %.0f s, ", limitSeconds);
        std::printf("%s: %.2f s, %.0f MiB (%s%.0f MiB)\n", scenarioCase.name.c_str(), seconds, peakMiB,
                    timeLimit, limitMiB);
        within = within && (!scenarioCase.oneLine || seconds <= limitSeconds) && peakMiB <= limitMiB;
    }
    if (recorder.anyFailed())
        std::printf("a run of apphost failed (its standard error is shown above)\n");
    std::printf("every case ran to its end, each line within %.0f s and each run within %.0f MiB: %s\n",
                limitSeconds, limitMiB, within && !recorder.anyFailed() ? "yes" : "NO");
    return within && !recorder.anyFailed() ? 0 : 1;
}
