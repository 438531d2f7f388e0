#include "platform/device/device.h"

#include "platform/device/command_table.h"
#include "platform/device/context.h"
#include "platform/device/descriptor_writer.h"
#include "platform/device/memory_reserve.h"
#include "platform/device/printable.h"
#include "platform/device/scenario_error.h"
#include "platform/device/scenario_reader.h"
#include "platform/device/transcript.h"
#include "platform/foundation/console.h"
#include "platform/foundation/main_queue.h"
#include "platform/foundation/serial_queue.h"
#include "platform/runtime/bridge.h"
#include "platform/services/module_framework.h"
#include "platform/ui/application.h"

#include <csignal>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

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

// The memory held back for the unwinding of a line that runs out of it. The JSON library's destructor takes
// some 16 bytes for each value it drops, twice over while its list grows, and an argument holds at most one
// value for every two of its bytes.
constexpr std::size_t reserveBytes = 16 * maxArgumentBytes;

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

CommandTable makeCommandTable() {
    CommandTable table;
    registerDeviceCommands(table);
    registerAppCommands(table);
    registerAudioCommands(table);
    registerModuleCommands(table);
    return table;
}

// Runs one scenario line that is neither blank nor a comment, whose command word is `command`.
void runLine(Context& context, const CommandTable& table, const std::string& text, std::string_view command) {
    const std::size_t end = static_cast<std::size_t>(command.data() - text.data()) + command.size();
    if (command == "platform") {
        Arguments words(context, text.substr(end));
        const std::string name = words.word(0, "setting name");
        const Command* setting = table.setting(name);
        if (!setting)
            context.fail("unknown platform setting");
        (*setting)(context, Arguments(context, words.rest(1)));
        return;
    }
    const Command* found = table.command(std::string(command));
    if (!found)
        context.fail("unknown command: " + table.shownName(command));
    if (!context.launched() && command != "launch")
        context.fail(std::string(command) + " before launch");
    (*found)(context, Arguments(context, text.substr(end)));
}

// Ends the scenario once a transcript line could not be written: what follows would be dropped anyway.
struct TranscriptLost {};

void endIfTranscriptLost() {
    if (Transcript::shared().lostError())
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

// Runs the scenario line by line as it is read. A line's error carries the line's number.
void runScenario(Context& context, const CommandTable& table, ScenarioReader& reader) {
    if (const int error = reader.openError())
        throw ScenarioError("cannot read the scenario: " + std::generic_category().message(error));
    for (const auto& hook : table.startupHooks())
        hook(context);
    std::string text;
    // The first line before the launch that failed. From then on the lines are only read: its error is the
    // scenario's when a launch follows, and the missing launch is when none does.
    std::optional<ScenarioError> beforeLaunch;
    for (;;) {
        bool launch = false;
        try {
            if (!reader.next(text))
                break;
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            const std::size_t start = firstWordStart(text);
            if (start == text.size() || text[start] == '#')
                continue;
            const std::string_view command = wordAt(text, start);
            launch = command == "launch";
            if (!beforeLaunch)
                runLine(context, table, text, command);
        } catch (ScenarioError& error) {
            error.setLine(reader.lineNumber());
            if (context.launched() || launch || reader.failed())
                throw;
            if (!beforeLaunch)
                beforeLaunch = std::move(error);
            continue;
        }
        if (beforeLaunch) {
            if (launch)
                throw std::move(*beforeLaunch);
            continue;
        }
        context.settle();
        // The line's whole transcript reaches the reader before the next line is read.
        Transcript::shared().flush();
        endIfTranscriptLost();
    }
    // Before the launch only settings may stand, and they print nothing: a scenario without a launch is found
    // at its end.
    if (!context.launched())
        throw ScenarioError("the scenario has no launch");
}

// Standard error, written after the transcript and waited for like it.
DescriptorWriter& errorOutput() {
    static DescriptorWriter output(STDERR_FILENO);
    return output;
}

void reportError(const std::string& line) {
    errorOutput().write(printable(line) + "\n");
}

int reportLostTranscript(int error) {
    reportError("apphost: cannot write the transcript: " + std::generic_category().message(error));
    return 1;
}

// The error line of a scenario that failed: the file, the line and what is wrong.
std::string failureLine(const std::string& scenario, const ScenarioError& failure) {
    std::string where = scenario == "-" ? "<stdin>" : scenario;
    if (failure.line())
        where += ":" + std::to_string(failure.line());
    return where + ": " + failure.message();
}

} // namespace

void Context::print(const std::string& line) {
    Transcript::shared().print(line);
}

void Context::nameFolder(std::string path, const std::string& role) {
    Transcript::shared().nameFolder(std::move(path), role);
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
        reportError(std::string("apphost: ") + error.what() + " (see apphost --help)");
        return 2;
    }
    // Standard input and output are looked at before the device opens any file, which would take the place
    // of a closed one.
    auto& transcript = Transcript::shared();
    transcript.failIfOutputClosed();
    std::optional<ScenarioReader> reader;
    if (!help)
        reader.emplace(options.scenario);
    // A reader that has gone makes a write fail, which the device reports, instead of killing it unseen.
    std::signal(SIGPIPE, SIG_IGN);
    if (help) {
        transcript.write(usage);
        const int error = transcript.lostError();
        return error ? reportLostTranscript(error) : 0;
    }

    MemoryReserve::install(reserveBytes);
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
    int status = 0;
    std::optional<ScenarioError> failure;
    try {
        runScenario(context, table, *reader);
    } catch (const TranscriptLost&) {
        // reported below
    } catch (ScenarioError& error) {
        failure = std::move(error);
    } catch (const std::bad_alloc&) {
        failure.emplace("not enough memory for the line", reader->lineNumber());
    } catch (const std::exception& error) {
        failure.emplace(error.what(), reader->lineNumber());
    }
    // What the line printed comes before its error.
    transcript.flush();
    if (failure && !transcript.lostError()) { // a transcript cut short is reported instead, below
        reportError(failureLine(scenario, *failure));
        status = 2;
    }
    // Drop what the areas hold while the platform still stands. The transcript ended with the last line.
    foundation::Console::setSink(nullptr);
    foundation::Trace::setSink(nullptr);
    try {
        // A scenario that ended on a lost line may have left work in flight: it runs, unseen, up to now, so
        // that the areas are dropped at rest. Neither run may take more than a line's work.
        std::size_t budget = maxTasksPerLine;
        if (transcript.lostError())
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
    if (const int error = transcript.lostError())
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
