// The costliest scenario line of each kind within the device's limits, run as a user runs it: the apphost
// executable as a child process, its transcript written to a file that is read after the run. A line's time
// is the least wall time of the scenario with the line, less the least of the same scenario without it (its
// set-up), over a few runs; its memory is the peak resident memory of the run. A case of many lines is
// measured for its memory only. Each run must end with its case's exit status and print at least the
// transcript lines that its work makes, so that a case that stopped doing its work cannot pass by being
// cheap; a case that ends in a scenario error must print that one short error line. Prints each case's
// figures and fails when a line takes more than 5 s, a run more than 512 MiB, or a run does not end as its
// case says. The scenarios go into a fresh folder of $TMPDIR, each written when its case first runs, and the
// folder is removed before the program exits.
#include "bench/recorder.h"
#include "platform/device/context.h"
#include "platform/foundation/value.h"
#include "support/folder_contents.h"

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
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double limitSeconds = 5;
constexpr double limitMiB = 512;
constexpr std::size_t progressTicksPerSecond = 10; // of a playing audio player view
constexpr std::size_t manyLines = 6'000'000; // a device that held the whole scenario would need some 600 MiB
constexpr std::size_t loads = 200'000;       // of one source: together they should hold about what one does
constexpr std::size_t lookups = 500;         // of a 1 MiB URL; a stand-in that kept each would pass 512 MiB
constexpr std::size_t errorLineBytes = 200;  // the most an error line may hold past the start it must have
constexpr std::size_t transcriptChunkBytes = std::size_t{1} << 20; // of a transcript, read at once

enum class Kind {
    oneLine,   // one costly line, timed against the limit
    manyLines, // many lines, measured for the memory they hold, however long they take together
};

// Transcript lines that start with `start`: how many the set-up prints at least, and how many more the costly
// lines print at least.
struct Prints {
    std::string start;
    std::size_t bySetUp = 0;
    std::size_t byCostly = 0;
};

// Writes scenario lines. The cases make their lines only as they are written, as the bench holds no large
// text while apphost runs (see measureApphostChild).
using Lines = std::function<void(std::ostream&)>;

struct Case {
    std::string name;
    Kind kind = Kind::oneLine;
    Lines setUp = [](std::ostream&) {}; // the lines after `launch` that the costly ones need
    Lines costly;
    Prints prints{"launch -> true", 1, 0}; // the launch's line, for a case whose costly line prints nothing
    // How the scenario with the costly lines ends: 0, or 2 for a scenario error, whose one short line on
    // standard error holds `error` after "FILE:LINE: ", the line being the costly one.
    int exitStatus = 0;
    std::string error = "";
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

// Writes `count` copies of `line`, each ended.
void repeatedLine(std::ostream& out, std::string_view line, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out << line << "\n";
}

// Mounts players p1, p2, ...; with `playing`, each loads an item of a million seconds and plays it, stopping
// the one before. With `longest`, each id (p, x's and the number) and each source (one for each player) is as
// long as the device takes, so that they differ only at their ends.
Lines players(std::size_t count, bool playing, bool longest = false) {
    return [=](std::ostream& out) {
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            const std::string id = longest ? filled("p", "x", "", n, device::maxPlayerIdBytes) : "p" + n;
            out << "mount " << id << "\n";
            if (!playing)
                continue;
            const std::string source =
                longest ? filled("https://example.com/", "a", "", "/" + n + ".mp3", device::maxSourceURLBytes)
                        : "https://example.com/p.mp3";
            out << "platform media " << source << " 1000000\nprop " << id << " sourceURL \"" << source
                << "\"\ntap " << id << "\n";
        }
    };
}

std::string mebibytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

// A remote notification whose user info holds, under "a", an array of as many `item`s as the argument takes.
Lines remoteNotification(std::string item) {
    return [item = std::move(item)](std::ostream& out) {
        out << "remote-notification " << filled(R"({"a":[)", item, ",", "]}", device::maxArgumentBytes)
            << "\n";
    };
}

// The longest URL that a call's arguments can hold: `["URL"]` is as long as an argument may be.
std::string longestCallURL() {
    return filled("https://example.com/", "a", "", "", device::maxArgumentBytes - 4);
}

std::vector<Case> makeCases() {
    using device::maxArgumentBytes, device::maxLineBytes, device::maxMountedPlayers;
    const std::string mostPlayers = std::to_string(maxMountedPlayers) + " players";
    const std::string argument = mebibytes(maxArgumentBytes);
    const std::string stopOthers = "notify StopOtherAudioPlayers sender=";
    return {
        {.name = "remote-notification, " + argument + " of numbers",
         .costly = remoteNotification("0"),
         .prints = {"marketing: remote notification ", 0, 1}},
        {.name = "remote-notification, " + argument + " of empty objects",
         .costly = remoteNotification("{}"),
         .prints = {"marketing: remote notification ", 0, 1}},
        {.name = "remote-notification, " + argument + " of arrays " +
                 std::to_string(foundation::maxJsonDepth) + " levels deep",
         // The object is the first level and the array under "a" the second.
         .costly = remoteNotification(std::string(foundation::maxJsonDepth - 2, '[') +
                                      std::string(foundation::maxJsonDepth - 2, ']')),
         .prints = {"marketing: remote notification ", 0, 1}},
        {.name = "prop sourceURL, a URL of " + std::to_string(device::maxSourceURLBytes >> 10) + " KiB",
         .setUp = [](std::ostream& out) { out << "mount p\n"; },
         .costly =
             [](std::ostream& out) {
                 // The string within the quotes is as long as a source URL may be.
                 out << "prop p sourceURL "
                     << filled("\"https://example.com/", "a", "", "\"", device::maxSourceURLBytes + 2)
                     << "\n";
             }},
        {.name = "open-url, a URL of " + argument,
         .costly =
             [](std::ostream& out) {
                 out << "open-url " << filled("https://example.com/", "a", "", "", maxArgumentBytes) << "\n";
             },
         .prints = {"open-url -> ", 0, 1}},
        {.name = "interruption raw of " + argument + ", " + mostPlayers,
         .setUp = players(maxMountedPlayers, false),
         .costly =
             [](std::ostream& out) {
                 out << "interruption raw "
                     << filled(R"({"AVAudioSessionInterruptionTypeKey":1,"x":[)", "0", ",", "]}",
                               maxArgumentBytes)
                     << "\n";
             },
         .prints = {"audio-session: post AVAudioSessionInterruptionNotification ", 0, 1}},
        // Each player that the end of the interruption starts stops all the others.
        {.name = "the end of an interruption with " + mostPlayers,
         .setUp = players(maxMountedPlayers, true),
         .costly = [](std::ostream& out) { out << "interruption ended 1\n"; },
         .prints = {stopOthers, maxMountedPlayers, maxMountedPlayers}},
        {.name = "the end of an interruption with " + mostPlayers + ", ids and sources at their longest",
         .setUp =
             [playing = players(maxMountedPlayers, true, true)](std::ostream& out) {
                 playing(out);
                 out << "interruption began\n";
             },
         .costly = [](std::ostream& out) { out << "interruption ended 1\n"; },
         .prints = {stopOthers, maxMountedPlayers, maxMountedPlayers}},
        {.name = "a wait of " + std::to_string(device::maxTasksPerLine) + " tasks",
         .setUp = players(1, true),
         .costly =
             [](std::ostream& out) {
                 out << "wait " << device::maxTasksPerLine / progressTicksPerSecond << "\n";
             },
         .prints = {stopOthers, 1, 0}},
        {.name = "a comment of " + mebibytes(maxLineBytes),
         .costly = [](std::ostream& out) { out << filled("#", "x", "", "", maxLineBytes) << "\n"; }},
        {.name = "a comment of " + std::to_string(maxLineBytes / 2) + " words",
         .costly = [](std::ostream& out) { out << filled("#", "a", " ", "", maxLineBytes) << "\n"; }},
        {.name = "wait with " + mebibytes(maxLineBytes) + " of white space",
         .costly = [](std::ostream& out) { out << filled("wait", " ", "", "0", maxLineBytes) << "\n"; }},
        // Control characters are the costliest to escape, and the error names at most a short word of them.
        {.name = "an unknown command of " + mebibytes(maxLineBytes) + " of control characters",
         .costly = [](std::ostream& out) { out << std::string(maxLineBytes, '\x01') << "\n"; },
         .exitStatus = 2,
         .error = "unknown command: "},
        {.name = std::to_string(manyLines) + " lines of wait 0",
         .kind = Kind::manyLines,
         .costly = [](std::ostream& out) { repeatedLine(out, "wait 0", manyLines); }},
        // The set-up plays the player; then each first tap pauses it and each second plays it again, which
        // loads its source anew.
        {.name = std::to_string(loads) + " loads of one view",
         .kind = Kind::manyLines,
         .setUp = players(1, true),
         .costly = [](std::ostream& out) { repeatedLine(out, "tap p1", 2 * loads); },
         .prints = {"player: create ", 1, loads}},
        {.name = std::to_string(lookups) + " lookups of a login for a URL of " + argument,
         .kind = Kind::manyLines,
         // The extension is available and holds a login for the URL, so each call is a lookup that finds it.
         .setUp =
             [](std::ostream& out) {
                 out << "platform password-manager available\nplatform password-manager login "
                     << longestCallURL() << R"( {"username":"u","password":"p"})"
                     << "\n";
             },
         .costly =
             [](std::ostream& out) {
                 repeatedLine(out, "call RNPasswordExtension.findLogin [\"" + longestCallURL() + "\"]",
                              lookups);
             },
         .prints = {R"(RNPasswordExtension.findLogin -> [null,{"password":"***")", 0, lookups}},
    };
}

struct Run {
    std::string failure; // empty when apphost ran and exited
    int exitStatus = 0;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs apphost on the scenario as a child process, its transcript into the file `transcript` (which takes it
// about as fast as /dev/null does, while a reader on a pipe would be woken at each line's write and slow the
// child) and its standard error into `errors`. The child's peak resident memory counts what it shares with
// this process until it execs: fork() shares only what this process holds at that moment, a few MiB
// (posix_spawn() would share this process's own peak).
Run measureApphostChild(const std::string& scenario, const std::string& transcript,
                        const std::string& errors) {
    std::string executable = APPHOST_EXECUTABLE, argument = scenario;
    char* arguments[] = {executable.data(), argument.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int output = ::open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    Run run{"", 0, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024}; // ru_maxrss is in KiB
    if (WIFSIGNALED(status))
        run.failure = "apphost was killed by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) == 127)
        run.failure = "cannot run " + executable;
    else
        run.exitStatus = WEXITSTATUS(status);
    return run;
}

// How many lines of the file start with `start`, read a chunk at a time (a transcript may be larger than
// this process should hold); nothing when the file cannot be read.
std::optional<std::size_t> linesStarting(const std::string& path, const std::string& start) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    const std::string marked = "\n" + start; // a line's start, with the end of the line before it
    // The buffer begins with what the chunk before left, here a line's end, as the file starts a line.
    std::vector<char> buffer(marked.size() - 1 + transcriptChunkBytes, '\n');
    std::size_t kept = 1, count = 0;
    while (file) {
        file.read(buffer.data() + kept, static_cast<std::streamsize>(buffer.size() - kept));
        const std::string_view text(buffer.data(), kept + static_cast<std::size_t>(file.gcount()));
        for (auto at = text.find(marked); at != text.npos; at = text.find(marked, at + marked.size()))
            ++count;
        // The last bytes may begin a line start that the next chunk ends; they cannot hold a whole one.
        kept = std::min(text.size(), marked.size() - 1);
        std::memmove(buffer.data(), text.data() + text.size() - kept, kept);
    }
    if (!file.eof())
        return std::nullopt;
    return count;
}

// Writes the scenario: `launch`, the set-up and, with `withCostly`, the costly lines. False unless the file
// holds all that was written.
bool writeScenario(const std::string& path, const Case& scenarioCase, bool withCostly) {
    std::ofstream file(path, std::ios::binary);
    file << "launch\n";
    scenarioCase.setUp(file);
    if (withCostly)
        scenarioCase.costly(file);
    const auto written = file.tellp();
    file.close();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return file && written >= 0 && !error && size == static_cast<std::uintmax_t>(written);
}

// What a run of a case's scenario must show.
struct Expected {
    int exitStatus = 0;
    std::string start;
    std::size_t lines = 0;  // of the transcript, that start with `start`
    std::string errorStart; // of the one line standard error holds; nothing when it may hold anything
};

// What the case's scenario in `path`, with its costly lines or only its set-up, must show.
Expected expectedOf(const Case& scenarioCase, bool withCostly, const std::string& path) {
    const Prints& prints = scenarioCase.prints;
    if (!withCostly)
        return {0, prints.start, prints.bySetUp, ""};
    Expected expected{scenarioCase.exitStatus, prints.start, prints.bySetUp + prints.byCostly, ""};
    if (!scenarioCase.error.empty()) {
        std::ostringstream setUp; // short in an error's case
        scenarioCase.setUp(setUp);
        const auto costlyLine = 2 + std::count(setUp.view().begin(), setUp.view().end(), '\n');
        expected.errorStart = path + ":" + std::to_string(costlyLine) + ": " + scenarioCase.error;
    }
    return expected;
}

// Where a run writes its transcript and its standard error.
struct Outputs {
    std::string transcript;
    std::string errors;
};

// Why the run did not end as expected; nothing when it did.
std::string unexpected(const Run& run, const Expected& expected, const Outputs& outputs) {
    if (!run.failure.empty())
        return run.failure;
    if (run.exitStatus != expected.exitStatus)
        return "apphost exited with status " + std::to_string(run.exitStatus) + ", not " +
               std::to_string(expected.exitStatus);
    const auto lines = linesStarting(outputs.transcript, expected.start);
    if (!lines)
        return "cannot read the transcript " + outputs.transcript;
    if (*lines < expected.lines)
        return "apphost printed " + std::to_string(*lines) + " lines starting \"" + expected.start +
               "\", not at least " + std::to_string(expected.lines);
    if (expected.errorStart.empty())
        return "";
    std::error_code error;
    const auto size = std::filesystem::file_size(outputs.errors, error);
    if (error || size > expected.errorStart.size() + errorLineBytes)
        return "apphost wrote " + std::to_string(size) + " bytes on standard error, more than one short line";
    const std::string text = test::contentsOf(outputs.errors);
    if (!text.starts_with(expected.errorStart) || text.find('\n') != text.size() - 1)
        return "apphost's standard error is not one line starting \"" + expected.errorStart + "\"";
    return "";
}

// What standard error holds, when it is short enough to show.
std::string shown(const std::string& errors) {
    std::error_code error;
    const auto size = std::filesystem::file_size(errors, error);
    if (error)
        return "(no standard error)\n";
    if (size > 64 * 1024)
        return "(" + std::to_string(size) + " bytes of standard error, not shown)\n";
    return test::contentsOf(errors);
}

// The scenarios whose run has failed: their later runs are skipped, as they would fail the same way.
std::set<std::string> failedScenarios;

// Runs the case's scenario, with its costly lines or only its set-up, written into `path` on the first run.
void Scenario(benchmark::State& state, const Case* scenarioCase, bool withCostly, std::string path,
              Outputs outputs) {
    if (failedScenarios.count(path)) {
        state.SkipWithError("an earlier run of the scenario failed");
        return;
    }
    if (!std::filesystem::exists(path) && !writeScenario(path, *scenarioCase, withCostly)) {
        std::filesystem::remove(path);
        failedScenarios.insert(path);
        state.SkipWithError(("cannot write " + path).c_str());
        return;
    }
    const Expected expected = expectedOf(*scenarioCase, withCostly, path);
    for (auto _ : state) {
        const Run run = measureApphostChild(path, outputs.transcript, outputs.errors);
        const std::string failure = unexpected(run, expected, outputs);
        // A transcript may be large, and the next run should not spend its time truncating it.
        std::filesystem::remove(outputs.transcript);
        if (!failure.empty()) {
            char figures[64];
            std::snprintf(figures, sizeof figures, " (after %.2f s, %.0f MiB)", run.seconds, run.peakMiB);
            std::cerr << failure << figures << " on " << path << ":\n" << shown(outputs.errors);
            failedScenarios.insert(path);
            state.SkipWithError(failure.c_str());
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
        for (const bool withCostly : {false, true}) {
            const std::string path =
                folder + "/" + std::to_string(i) + (withCostly ? "-line" : "-set-up") + ".scenario";
            benchmark::RegisterBenchmark((withCostly ? cases[i].name : setUpName(cases[i])).c_str(), Scenario,
                                         &cases[i], withCostly, path,
                                         Outputs{folder + "/transcript", folder + "/stderr"})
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
        const bool timed = scenarioCase.kind == Kind::oneLine;
        const double seconds = std::max(0.0, *lineSeconds - *setUpSeconds);
        const double peakMiB = std::max(*lineMiB, *setUpMiB);
        char timeLimit[32] = "limit ";
        if (timed)
            std::snprintf(timeLimit, sizeof timeLimit, "limits %.0f s, ", limitSeconds);
        std::printf("%s: %.2f s, %.0f MiB (%s%.0f MiB)\n", scenarioCase.name.c_str(), seconds, peakMiB,
                    timeLimit, limitMiB);
        within = within && (!timed || seconds <= limitSeconds) && peakMiB <= limitMiB;
    }
    if (recorder.anyFailed())
        std::printf("a case did not run as it should (why is shown above)\n");
    std::printf(
        "every case ran to its end as it should, each line within %.0f s and each run within %.0f MiB: %s\n",
        limitSeconds, limitMiB, within && !recorder.anyFailed() ? "yes" : "NO");
    return within && !recorder.anyFailed() ? 0 : 1;
}
