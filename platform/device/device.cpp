#include "platform/device/device.h"

#include "platform/device/command_table.h"
#include "platform/device/context.h"
#include "platform/device/folder_names.h"
#include "platform/device/printable.h"
#include "platform/device/scenario_error.h"
#include "platform/foundation/console.h"
#include "platform/foundation/main_queue.h"
#include "platform/foundation/serial_queue.h"
#include "platform/runtime/bridge.h"
#include "platform/services/module_framework.h"
#include "platform/ui/application.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#ifndef APPHOST_SOURCE_DIR
#define APPHOST_SOURCE_DIR "."
#endif

namespace device {

namespace {

constexpr const char* usage =
    "usage: apphost [--resources DIR] [--updates DIR] [--launch-asset FILE] [--update-source DIR] "
    "[--real-time] "
    "[SCENARIO]\n"
    "  --resources DIR      the application's resources (default: the sample application examples/app)\n"
    "  --updates DIR        the update controller's updates directory (default: none)\n"
    "  --launch-asset FILE  the update controller's launch asset (default: none)\n"
    "  --update-source DIR  a folder that stands for the update server (default: none)\n"
    "  --real-time          time passes on the wall clock; wait sleeps\n"
    "  SCENARIO             a scenario file, or - for standard input (default: examples/app/demo.scenario)\n";

// The longest scenario line, before its "\n".
constexpr std::size_t maxLineBytes = std::size_t{64} << 20;

struct Line {
    std::size_t number;
    std::string command;
    std::string rest;
};

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

Options parseOptions(int argc, char** argv, bool& help) {
    Options options;
    options.resources = std::string(APPHOST_SOURCE_DIR) + "/examples/app";
    options.scenario = options.resources + "/demo.scenario";
    auto value = [&](int& i, const std::string& flag) {
        if (i + 1 >= argc || !*argv[i + 1])
            throw UsageError(flag + " needs a path");
        return std::string(argv[++i]);
    };
    bool scenarioGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            help = true;
        } else if (arg == "--resources") {
            options.resources = value(i, arg);
        } else if (arg == "--updates") {
            options.updates = value(i, arg);
        } else if (arg == "--launch-asset") {
            options.launchAsset = value(i, arg);
        } else if (arg == "--update-source") {
            options.updateSource = value(i, arg);
        } else if (arg == "--real-time") {
            options.realTime = true;
        } else if (arg.starts_with("--")) {
            throw UsageError("unknown option " + arg);
        } else if (scenarioGiven) {
            throw UsageError("more than one scenario");
        } else if (arg.empty()) {
            throw UsageError("the scenario's name is empty");
        } else {
            options.scenario = arg;
            scenarioGiven = true;
        }
    }
    return options;
}

// Reads the next line, without its "\n", into `text`; false at the end of the input or on a read error. Stops
// as soon as the line is longer than maxLineBytes, so that an endless line holds only so much memory.
bool readLine(std::istream& in, std::string& text) {
    char chunk[64 * 1024];
    // Room for the longest line, taken once and touched only as far as lines go: a long line is not copied as
    // it grows.
    text.reserve(maxLineBytes + sizeof chunk);
    text.clear();
    for (;;) {
        in.getline(chunk, sizeof chunk);
        const bool ended = !in.fail() && !in.eof(); // the "\n" was read, and counted
        text.append(chunk, static_cast<std::size_t>(in.gcount()) - (ended ? 1 : 0));
        if (ended || text.size() > maxLineBytes)
            return true;
        if (in.eof() || in.bad())
            return !text.empty() && !in.bad();
        in.clear(); // the chunk is full and the line goes on
    }
}

// The scenario's command lines. `current` names the line a line error is at.
std::vector<Line> readScenario(const std::string& name, std::size_t& current) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (name != "-") {
        file.open(name);
        if (!file)
            throw ScenarioError("cannot read the scenario");
        in = &file;
    }
    std::vector<Line> lines;
    std::string text;
    for (std::size_t number = 1; readLine(*in, text); ++number) {
        if (text.size() > maxLineBytes) {
            current = number;
            throw ScenarioError("the line is longer than " + std::to_string(maxLineBytes >> 20) + " MiB");
        }
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        const auto start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == '#')
            continue;
        const auto end = text.find_first_of(" \t", start);
        lines.push_back(
            {number, text.substr(start, end - start), end == std::string::npos ? "" : text.substr(end)});
    }
    if (in->bad())
        throw ScenarioError("cannot read the scenario");
    return lines;
}

CommandTable makeCommandTable() {
    CommandTable table;
    registerDeviceCommands(table);
    registerAppCommands(table);
    registerAudioCommands(table);
    registerModuleCommands(table);
    return table;
}

void runLine(Context& context, const CommandTable& table, const Line& line) {
    if (line.command == "platform") {
        Arguments words(context, line.rest);
        const std::string& name = words.word(0, "setting name");
        const Command* setting = table.setting(name);
        if (!setting)
            context.fail("unknown platform setting");
        (*setting)(context, Arguments(context, words.rest(1)));
        return;
    }
    const Command* command = table.command(line.command);
    if (!command)
        context.fail("unknown command: " + line.command);
    if (!context.launched() && line.command != "launch")
        context.fail(line.command + " before launch");
    (*command)(context, Arguments(context, line.rest));
}

// Standard output, where the transcript and the usage go. At the first write that fails it keeps the error
// and writes nothing more, so that what was written is a whole beginning of the transcript. Used under the
// transcript's lock once other threads may print.
class Output {
  public:
    // A closed standard output fails from the start: the first file the device opened would take its place.
    void failIfClosed() {
        if (::fcntl(STDOUT_FILENO, F_GETFD) == -1)
            error_ = errno;
    }

    void write(std::string_view text) {
        if (error_)
            return;
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            error_ = errno ? errno : EIO;
    }

    // The error of the write that failed; 0 while none has.
    int error() const { return error_; }

  private:
    int error_ = 0;
};

struct Transcript {
    std::mutex mutex;
    FolderNames folders;
    Output output;
};

Transcript& transcript() {
    static auto* state = new Transcript;
    return *state;
}

std::mutex& transcriptMutex() {
    return transcript().mutex;
}

int lostTranscriptError() {
    std::lock_guard lock(transcriptMutex());
    return transcript().output.error();
}

// Ends the scenario once a transcript line could not be written: what follows would be dropped anyway.
struct TranscriptLost {};

void endIfTranscriptLost() {
    if (lostTranscriptError())
        throw TranscriptLost{};
}

// Runs the main queue's due work and waits for the background queues, until nothing is due now, spending at
// most `budget` main-queue tasks; false when they ran out first. `beforeRound` runs before each round and
// after the last.
bool runUntilSettled(std::size_t& budget, void (*beforeRound)()) {
    auto& main = foundation::MainQueue::main();
    do {
        beforeRound();
        if (!main.runDue(budget))
            return false;
        foundation::SerialQueue::waitAllIdle();
    } while (main.hasDueWork());
    beforeRound();
    return true;
}

int reportLostTranscript(int error) {
    std::cerr << "apphost: cannot write the transcript: " << std::generic_category().message(error)
              << std::endl;
    return 1;
}

} // namespace

void Context::print(const std::string& line) {
    std::lock_guard lock(transcriptMutex());
    transcript().output.write(printable(transcript().folders.apply(line)) + '\n');
}

void Context::nameFolder(std::string path, const std::string& role) {
    std::lock_guard lock(transcriptMutex());
    transcript().folders.add(std::move(path), role);
}

void Context::fail(const std::string& message) const {
    throw ScenarioError(message);
}

runtime::Bridge& Context::bridge() const {
    auto bridge = runtime::Bridge::current();
    if (!bridge)
        fail("the runtime has no bridge");
    return *bridge; // the root view and the update controller keep it alive
}

void Context::settle() {
    runDueWork();
    tasksLeft_ = maxTasksPerLine; // the next line's
}

void Context::runDueWork() {
    expectWithinBudget(runUntilSettled(tasksLeft_, endIfTranscriptLost));
}

void Context::expectWithinBudget(bool ranAll) const {
    if (!ranAll)
        fail("the line would run more than " + std::to_string(maxTasksPerLine) +
             " tasks on the main queue, the device's bound for one line");
}

void Context::wait(double seconds) {
    auto& main = foundation::MainQueue::main();
    const double elapsed = std::chrono::duration<double>(main.clock().now()).count();
    if (seconds > maxClockSeconds - elapsed)
        fail("wait would take the clock past " + std::to_string(static_cast<long>(maxClockSeconds)) +
             " seconds, the device's limit for a scenario's time in all");
    if (!options_.realTime) {
        expectWithinBudget(main.advance(foundation::seconds(seconds), tasksLeft_));
        runDueWork();
        return;
    }
    const auto end = foundation::later(main.clock().now(), foundation::seconds(seconds));
    for (auto now = main.clock().now(); now < end; now = main.clock().now()) {
        main.waitForWork(end - now);
        runDueWork();
    }
}

int run(int argc, char** argv, const std::string& delegateClassName) {
    bool help = false;
    Options options;
    try {
        options = parseOptions(argc, argv, help);
    } catch (const UsageError& error) {
        std::cerr << "apphost: " << printable(error.what()) << " (see apphost --help)\n";
        return 2;
    }
    // A reader that has gone makes a write fail, which the device reports, instead of killing it unseen.
    std::signal(SIGPIPE, SIG_IGN);
    transcript().output.failIfClosed();
    if (help) {
        transcript().output.write(usage);
        const int error = transcript().output.error();
        return error ? reportLostTranscript(error) : 0;
    }

    std::shared_ptr<foundation::Clock> clock;
    if (options.realTime)
        clock = std::make_shared<foundation::RealClock>();
    else
        clock = std::make_shared<foundation::ManualClock>();
    foundation::MainQueue::install(std::make_shared<foundation::MainQueue>(clock));
    foundation::Console::setSink(&Context::print);
    foundation::Trace::setSink(&Context::print);

    const std::string scenario = options.scenario;
    Context context(std::move(options), delegateClassName);
    const CommandTable table = makeCommandTable();
    std::size_t current = 0;
    int status = 0;
    try {
        const auto lines = readScenario(scenario, current);
        bool hasLaunch = false;
        for (const auto& line : lines)
            hasLaunch = hasLaunch || line.command == "launch";
        if (!hasLaunch)
            throw ScenarioError("the scenario has no launch");
        for (const auto& hook : table.startupHooks())
            hook(context);
        for (const auto& line : lines) {
            current = line.number;
            endIfTranscriptLost();
            runLine(context, table, line);
            context.settle();
        }
    } catch (const TranscriptLost&) {
        // reported below
    } catch (const std::exception& error) {
        std::lock_guard lock(transcriptMutex());
        if (!transcript().output.error()) { // a transcript cut short is reported instead, below
            std::string where = scenario == "-" ? "<stdin>" : scenario;
            if (current)
                where += ":" + std::to_string(current);
            std::cerr << printable(where + ": " + error.what()) << std::endl;
            status = 2;
        }
    }
    // Drop what the areas hold while the platform still stands. The transcript ended with the last line.
    foundation::Console::setSink(nullptr);
    foundation::Trace::setSink(nullptr);
    try {
        // A scenario that ended on a lost line may have left work in flight: it runs, unseen, up to now, so
        // that the areas are dropped at rest. Neither run may take more than a line's work.
        std::size_t budget = maxTasksPerLine;
        if (lostTranscriptError())
            runUntilSettled(budget, [] {});
        for (const auto& hook : table.shutdownHooks())
            hook(context);
        budget = maxTasksPerLine;
        runUntilSettled(budget, [] {});
    } catch (const std::exception&) {
    }
    foundation::SerialQueue::waitAllIdle();
    // A transcript cut short wins over a scenario error: the status must say that the transcript is not
    // whole.
    if (const int error = lostTranscriptError())
        return reportLostTranscript(error);
    return status;
}

void registerDeviceCommands(CommandTable& table) {
    table.add("wait", [](Context& context, const Arguments& args) {
        args.expectCount(1);
        context.wait(args.seconds(0, "wait"));
    });
}

} // namespace device

namespace ui {

// The application main loop is the simulated device; it always makes the standard application class.
int applicationMain(int argc, char** argv, const std::optional<std::string>&,
                    const std::optional<std::string>& delegateClassName) {
    services::ModuleFramework::load(); // the framework's loader runs at process start
    return device::run(argc, argv, delegateClassName.value_or(""));
}

} // namespace ui
