// The simulated device on hostile input: it ends with status 2 and one error line that names the file, the
// line and what is wrong, never echoing the argument's text; it never crashes. It runs standard input as it
// comes, within a limit on each argument and on memory. On an output that takes no transcript it stops and
// ends with status 1. Each run is a child process (a death test), since the device
// owns the process's platform while it runs.
#include "support/apphost_run.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// Points standard output where a run's transcript goes; false when that cannot be done.
using Output = bool (*)();

bool discarded() {
    return std::freopen("/dev/null", "w", stdout) != nullptr;
}

// Runs the executable's entry point with these arguments, its transcript sent to `output` (discarded by
// default); answers the exit status.
int runApphost(std::vector<std::string> args, Output output = discarded) {
    return output() ? test::runApphost(std::move(args)) : 99;
}

// Runs a scenario with that text, in a file of that name, after the given options.
int runScenario(const std::string& text, std::vector<std::string> options = {},
                const std::string& fileName = "s.scenario", Output output = discarded) {
    test::TemporaryDirectory folder;
    options.push_back(folder.writeFile(fileName, text));
    return runApphost(std::move(options), output);
}

// A regular expression that matches exactly this text.
std::string literally(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// The whole of standard error: the scenario's one error line.
std::string errorLine(const std::string& fileName, int line, const std::string& message) {
    return "^[^\n]*/" + literally(fileName + ":" + std::to_string(line) + ": " + message) + "\n$";
}

std::string nested(const char* open, const char* inner, const char* close, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// A scenario that ends at this line with this error.
struct ErrorCase {
    std::string scenario;
    int line;
    std::string message;
};

void expectErrors(std::initializer_list<ErrorCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario.substr(0, 60));
        EXPECT_EXIT(std::exit(runScenario(c.scenario)), testing::ExitedWithCode(2),
                    errorLine("s.scenario", c.line, c.message));
    }
}

// A scenario that runs to its end with no error.
void expectRuns(const std::string& scenario) {
    EXPECT_EXIT(std::exit(runScenario(scenario)), testing::ExitedWithCode(0), "^$");
}

// A death test's child runs the test's body again up to its own statement and ends with std::exit, which
// runs no destructors: a test makes its files within the statement, through runScenario, which removes them
// before it answers.
class DeviceHostileInputTest : public testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

ErrorCase nestedTooDeep(const std::string& command, const std::string& value, const std::string& what) {
    return {"launch\nmount a\n" + command + " " + value + "\n", 3,
            "malformed " + what + " (JSON nested too deep: more than 256 levels)"};
}

TEST_F(DeviceHostileInputTest, DeeplyNestedJsonIsRefusedByEveryCommandThatReadsIt) {
    const std::string object = nested("{\"a\":", "1", "}", 100'000);
    const std::string array = nested("[", "1", "]", 100'000);
    expectErrors({
        nestedTooDeep("remote-notification", object, "user info"),
        nestedTooDeep("interruption raw", object, "user info"),
        nestedTooDeep("route-change raw", object, "user info"),
        nestedTooDeep("platform password-manager login https://example.com", object, "login dictionary"),
        nestedTooDeep("call RNPasswordExtension.findLogin", array, "arguments"),
        nestedTooDeep("prop a sourceURL", array, "property value"),
    });
}

TEST_F(DeviceHostileInputTest, JsonUpToTheDepthLimitIsCopiedAndPrinted) {
    expectRuns("launch\nremote-notification " + nested("{\"a\":", "1", "}", 256) + "\n");
    expectErrors({nestedTooDeep("remote-notification", nested("{\"a\":", "1", "}", 257), "user info")});
}

TEST_F(DeviceHostileInputTest, NegativeTimesAndTimesPastTheDevicesLimitsAreRefused) {
    std::string waits = "launch\n";
    for (int i = 0; i < 300; ++i)
        waits += "wait 31622400\n";
    expectErrors({
        ErrorCase{"platform media-latency 1e10\nlaunch\n", 1,
                  "media-latency goes beyond 31622400 seconds, the device's limit for one duration"},
        ErrorCase{"platform media https://example.com/a.mp3 1e10\nlaunch\n", 1,
                  "media duration goes beyond 31622400 seconds, the device's limit for one duration"},
        ErrorCase{"launch\nwait 31622401\n", 2,
                  "wait goes beyond 31622400 seconds, the device's limit for one duration"},
        // A hundred of the longest waits reach the clock's limit; the next is refused.
        ErrorCase{
            waits, 102,
            "wait would take the clock past 3162240000 seconds, the device's limit for a scenario's time "
            "in all"},
        ErrorCase{"platform media https://example.com/a.mp3 -5\nlaunch\n", 1,
                  "media duration must not be negative"},
        ErrorCase{"platform media-latency -1\nlaunch\n", 1, "media-latency must not be negative"},
        ErrorCase{"launch\nwait -1\n", 2, "wait must not be negative"},
    });
    // The limits themselves are allowed.
    expectRuns("platform media-latency 31622400\nplatform media https://example.com/a.mp3 31622400\n"
               "launch\nwait 31622400\n");
}

TEST_F(DeviceHostileInputTest, ALineThatWouldDoMoreWorkThanTheBoundIsRefused) {
    // A playing item ticks ten times a second. Each line has a bound of its own: two waits whose ticks
    // together pass it run, a single one that passes it is refused.
    const std::string playing = "platform media https://example.com/a.mp3 31622400\nlaunch\nmount a\n"
                                "prop a sourceURL \"https://example.com/a.mp3\"\ntap a\n";
    // Players mounted at once: as many as the bound allows, then one more.
    std::string mounted = "launch\n";
    for (int i = 0; i <= 1000; ++i)
        mounted += "mount p" + std::to_string(i) + "\n";
    expectErrors({
        ErrorCase{playing + "wait 60000\nwait 60000\nwait 100001\n", 8,
                  "the line would run more than 1000000 tasks on the main queue, the device's bound "
                  "for one line"},
        ErrorCase{mounted, 1002, "more than 1000 players mounted at once, the device's bound"},
    });
}

TEST_F(DeviceHostileInputTest, AnEmptyPathOnTheCommandLineIsACommandLineError) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
        bool scenarioFollows = true; // the arguments end with the path of a scenario that runs
    };
    for (const auto& c : {
             Case{{"--updates", ""}, "--updates needs a path"},
             Case{{"--resources", ""}, "--resources needs a path"},
             Case{{"--launch-asset", ""}, "--launch-asset needs a path"},
             Case{{"--update-source", ""}, "--update-source needs a path"},
             Case{{""}, "the scenario's name is empty", false},
         }) {
        SCOPED_TRACE(c.message);
        EXPECT_EXIT(std::exit(c.scenarioFollows ? runScenario("launch\n", c.args) : runApphost(c.args)),
                    testing::ExitedWithCode(2),
                    "^" + literally(std::string("apphost: ") + c.message + " (see apphost --help)") + "\n$");
    }
}

TEST_F(DeviceHostileInputTest, ErrorsNameTheWrongArgumentWithoutItsText) {
    expectErrors({
        ErrorCase{"launch\ncall RNPasswordExtension.findLogin {\"password\": \"s3cr3t\"}", 2,
                  "malformed arguments (not a JSON array)"},
        ErrorCase{"launch\ncall s3cr3t", 2,
                  "malformed MODULE.METHOD (a module name, a dot and a method name)"},
        ErrorCase{"launch\ncall s3cr3t.find", 2, "unknown module (no native module of that name)"},
        ErrorCase{"launch\ncall RNPasswordExtension.s3cr3t", 2,
                  "unknown method (the module exports none of that name)"},
        ErrorCase{"launch\nconstants s3cr3t", 2, "unknown module (no native module of that name)"},
        ErrorCase{"launch\nopen-url http://[s3cr3t", 2, "malformed URL (not a valid URL reference)"},
        ErrorCase{"launch\ndevice-token s3cr3t", 2, "malformed device token (not hexadecimal bytes)"},
        ErrorCase{"launch\nremote-notification {\"a\":1}\0s3cr3t"s, 2, "malformed user info (not JSON)"},
        ErrorCase{"launch\norientations s3cr3t", 2, "expects 0 argument(s), got 1"},
        ErrorCase{"launch\nwait s3cr3t", 2, "malformed wait (not a finite decimal number)"},
        ErrorCase{"launch\nroute-change s3cr3t", 2, "malformed reason (not a 64-bit integer)"},
        ErrorCase{"launch\nmount s3cr3t\nmount s3cr3t", 3, "player id already mounted"},
        ErrorCase{"launch\ntap s3cr3t", 2, "unknown player id (not mounted)"},
        ErrorCase{"launch\nmount a\nprop a s3cr3t \"x\"", 3, "AudioPlayerView has no property of that name"},
        ErrorCase{"launch\nmount a\ndrag a s3cr3t 1", 3,
                  "unknown drag state (began, changed, ended, cancelled, failed or possible)"},
        ErrorCase{"launch\ninterruption s3cr3t", 2, "unknown interruption kind (began, ended or raw)"},
        ErrorCase{"launch\ninterruption ended 1 s3cr3t", 2, "expects at most 2 arguments, got 3"},
        ErrorCase{"platform s3cr3t\nlaunch", 1, "unknown platform setting"},
        ErrorCase{"platform linking s3cr3t\nlaunch", 1, "malformed linking answer (true or false)"},
        ErrorCase{"platform update-check s3cr3t\nlaunch", 1,
                  "malformed update-check answer (none, available, rollback, error or fail)"},
        ErrorCase{"platform password-manager s3cr3t\nlaunch", 1,
                  "unknown password-manager setting (available, unavailable or login)"},
        ErrorCase{"platform seek s3cr3t\nlaunch", 1, "seek takes finished or unfinished"},
        ErrorCase{"platform audio-session fail s3cr3t\nlaunch", 1,
                  "unknown audio-session call kind (activate, deactivate, category or none)"},
    });
}

TEST_F(DeviceHostileInputTest, AScenarioWithoutALaunchIsFoundAtItsEndWhateverStandsBefore) {
    const std::string noLaunch = "^[^\n]*/s\\.scenario: the scenario has no launch\n$";
    const std::string tooLong(std::size_t{64} << 20 | 1, '#');
    for (const std::string& scenario : {""s, "platform linking true\n"s, "mount a\n"s,
                                        "platform bogus\nmount a\n"s, tooLong + "\nmount a\n"}) {
        SCOPED_TRACE(scenario.substr(0, 40));
        EXPECT_EXIT(std::exit(runScenario(scenario)), testing::ExitedWithCode(2), noLaunch);
    }
    // When a launch follows, the first line before it that failed is the error.
    expectErrors({
        ErrorCase{"platform linking true\nmount a\nplatform bogus\nlaunch\n", 2, "mount before launch"},
        ErrorCase{"platform bogus\n\nlaunch x\n", 1, "unknown platform setting"},
        ErrorCase{"platform bogus\n" + tooLong + "\nlaunch\n", 1, "unknown platform setting"},
        ErrorCase{tooLong + "\nplatform bogus\nlaunch\n", 1, "the line is longer than 64 MiB"},
        // The launch itself is run, and its errors are its own.
        ErrorCase{"launch x\n", 1, "expects 0 argument(s), got 1"},
    });
}

TEST_F(DeviceHostileInputTest, TheErrorLineEscapesTheFileName) {
    EXPECT_EXIT(std::exit(runScenario("launch\nbogus\n", {}, "a\nb.scenario")), testing::ExitedWithCode(2),
                errorLine("a\\nb.scenario", 2, "unknown command: bogus"));
}

TEST_F(DeviceHostileInputTest, AnUnknownCommandIsNamedOnlyUpToItsFirstCharacterThatNoCommandNameHolds) {
    // Words pasted with separators the device takes for no white space make one word, whose text after the
    // command's name (a password here) is never shown; nor is more than a command name's length of it.
    expectErrors({
        ErrorCase{"launch\nplatform\u00a0password-manager\u00a0login\u00a0https://e\u00a0"
                  "{\"username\":\"u\",\"password\":\"hunter2\"}\n",
                  2, "unknown command: platform..."},
        ErrorCase{"launch\nopen-url\u3000https://example.com/s3cr3t\n", 2, "unknown command: open-url..."},
        ErrorCase{"launch\nprop\0x a\n"s, 2, "unknown command: prop..."},
        ErrorCase{"launch\nbo\x1bgus\n", 2, "unknown command: bo..."},
        ErrorCase{"launch\n\x01s3cr3t\n", 2, "unknown command: ..."},
        ErrorCase{"launch\nremote-notificationremote-notification\n", 2,
                  "unknown command: remote-notificationre..."},
    });
    // The white space between the command word and its arguments is the same as between the arguments.
    expectRuns("launch\nplatform\vlinking\ffalse\nopen-url\vhttps://example.com/\n");
}

TEST_F(DeviceHostileInputTest, ALineLongerThan64MiBIsRefused) {
    const std::string longest = "#" + std::string((std::size_t{64} << 20) - 1, 'x');
    expectRuns("launch\n" + longest + "\n");
    expectErrors({
        ErrorCase{"launch\n" + longest + "x\n", 2, "the line is longer than 64 MiB"},
        // An endless line, as from /dev/zero, ends the same way.
        ErrorCase{"launch\n" + longest + "x", 2, "the line is longer than 64 MiB"},
    });
}

bool toFullDevice() {
    return std::freopen("/dev/full", "w", stdout) != nullptr;
}

bool toClosedOutput() {
    return ::close(STDOUT_FILENO) == 0;
}

bool toPipeWithoutReader() {
    int ends[2];
    if (::pipe(ends) != 0)
        return false;
    ::close(ends[0]);
    return ::dup2(ends[1], STDOUT_FILENO) == STDOUT_FILENO;
}

std::string lostTranscriptLine(const std::string& error) {
    return "^" + literally("apphost: cannot write the transcript: " + error) + "\n$";
}

TEST_F(DeviceHostileInputTest, AnOutputThatTakesNoTranscriptEndsTheDeviceWithStatus1) {
    struct Case {
        const char* name;
        Output output;
        const char* error;
    };
    for (const auto& c : {
             Case{"/dev/full", toFullDevice, "No space left on device"},
             Case{"closed", toClosedOutput, "Bad file descriptor"},
             // No SIGPIPE kills the device: the write fails.
             Case{"a pipe whose reader has gone", toPipeWithoutReader, "Broken pipe"},
         }) {
        SCOPED_TRACE(c.name);
        // The one error is the lost transcript, not the unknown command that follows.
        EXPECT_EXIT(std::exit(runScenario("launch\nbogus\n", {}, "s.scenario", c.output)),
                    testing::ExitedWithCode(1), lostTranscriptLine(c.error));
        EXPECT_EXIT(std::exit(runApphost({"--help"}, c.output)), testing::ExitedWithCode(1),
                    lostTranscriptLine(c.error));
    }
}

TEST_F(DeviceHostileInputTest, AnArgumentLongerThan1MiBIsRefusedByName) {
    const std::size_t limit = std::size_t{1} << 20;
    const std::string mostJson = "[\"" + std::string(limit - 4, 'a') + "\"]";
    const std::string word(limit, 'a');
    struct Case {
        std::string line;
        const char* what; // nothing: the line runs
    };
    for (const auto& c : {
             Case{"call RNPasswordExtension.findLogin " + mostJson, nullptr},
             Case{"call RNPasswordExtension.findLogin " + mostJson + " ", nullptr},
             Case{"call RNPasswordExtension.findLogin [" + mostJson + "]", "arguments"},
             Case{"remote-notification {\"a\":\"" + word + "\"}", "user info"},
             Case{"open-url https://example.com/" + word, "URL"},
             Case{"notification-response " + word + "a", "notification identifier"},
             Case{"notification-response " + word, nullptr},
             Case{"mount " + word + "a", "player id"},
         }) {
        SCOPED_TRACE(c.line.substr(0, 40));
        if (!c.what) {
            EXPECT_EXIT(std::exit(runScenario("launch\n" + c.line + "\n")), testing::ExitedWithCode(0), "^$");
            continue;
        }
        EXPECT_EXIT(
            std::exit(runScenario("launch\n" + c.line + "\n")), testing::ExitedWithCode(2),
            errorLine("s.scenario", 2,
                      std::string(c.what) + " is longer than 1 MiB, the device's limit for one argument"));
    }
}

TEST_F(DeviceHostileInputTest, APlayerIdOrASourceURLLongerThanTheirLimitsIsRefusedByName) {
    const std::string id(std::size_t{4} << 10, 'i');
    const std::string url = "https://example.com/" + std::string((std::size_t{64} << 10) - 20, 'a');
    // The same string with some letters escaped: its JSON text is longer than the limit, the string is not.
    std::string escaped = url;
    escaped.resize(escaped.size() - 100);
    for (int i = 0; i < 100; ++i)
        escaped += "\\u0061";
    expectRuns("platform media " + url + " 10\nlaunch\nmount " + id + "\nprop " + id + " sourceURL \"" + url +
               "\"\ntap " + id + "\nlayout " + id + " 300 60\nseek-tap " + id + " 10\ndrag " + id +
               " ended 10\nshow " + id + "\nprop " + id + " sourceURL \"" + escaped + "\"\nunmount " + id +
               "\n");

    const std::string longer = id + "i";
    const std::string idError = "player id is longer than 4 KiB, the device's limit for a player id";
    const std::string urlError = "source URL is longer than 64 KiB, the device's limit for a source URL";
    expectErrors({
        ErrorCase{"launch\nmount " + longer + "\n", 2, idError},
        ErrorCase{"launch\nunmount " + longer + "\n", 2, idError},
        ErrorCase{"launch\nprop " + longer + " sourceURL \"x\"\n", 2, idError},
        ErrorCase{"launch\nlayout " + longer + " 300 60\n", 2, idError},
        ErrorCase{"launch\ntap " + longer + "\n", 2, idError},
        ErrorCase{"launch\nshow " + longer + "\n", 2, idError},
        ErrorCase{"launch\nseek-tap " + longer + " 10\n", 2, idError},
        ErrorCase{"launch\ndrag " + longer + " began 10\n", 2, idError},
        ErrorCase{"launch\nmount a\nprop a sourceURL \"" + url + "a\"\n", 3, urlError},
        ErrorCase{"platform media " + url + "a 10\nlaunch\n", 1, urlError},
    });
}

// Standard input and output for a scenario read from standard input ("-").
bool fromFolder() {
    return discarded() && std::freopen("/tmp", "r", stdin) != nullptr;
}

bool fromClosedInput() {
    return discarded() && ::close(STDIN_FILENO) == 0;
}

// Ends a child that hangs, so that a device waiting for ever fails its test instead of hanging the suite.
void limitTime() {
    ::alarm(60);
}

// Standard input is a non-blocking pipe that holds the launch, and standard output a pipe read by a program
// that sends each next line only once it has seen the answer to the one before, and keeps its end open until
// it has seen the second: the device must run each line before it reads on, and wait on the empty pipe
// until it can be read, instead of taking it for the end.
bool fromDrivingProgram() {
    limitTime();
    int input[2], output[2];
    if (::pipe(input) != 0 || ::pipe(output) != 0 || ::dup2(input[0], STDIN_FILENO) != STDIN_FILENO ||
        ::dup2(output[1], STDOUT_FILENO) != STDOUT_FILENO)
        return false;
    ::close(input[0]);
    ::close(output[1]);
    ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
    const std::string launch = "launch\n";
    if (::write(input[1], launch.data(), launch.size()) != static_cast<ssize_t>(launch.size()))
        return false;
    std::thread([in = input[1], out = output[0]]() mutable {
        // Each answer the program waits for, and the line it then sends.
        const std::pair<const char*, const char*> steps[] = {{"launch -> true\n", "orientations\n"},
                                                             {"orientations -> 2\n", "bogus\n"}};
        std::size_t step = 0;
        std::string seen;
        char chunk[4096];
        for (ssize_t n; (n = ::read(out, chunk, sizeof chunk)) > 0;) {
            seen.append(chunk, static_cast<std::size_t>(n));
            while (step < std::size(steps) && seen.find(steps[step].first) != std::string::npos) {
                const std::string next = steps[step++].second;
                (void)!::write(in, next.data(), next.size());
            }
            if (step == std::size(steps) && in >= 0)
                ::close(std::exchange(in, -1));
        }
    }).detach();
    return true;
}

// Standard input is a terminal that gets the launch without a newline, then two ends of input (Ctrl-D
// twice): the first hands the text over, the second is the end. A third read would wait for ever.
bool fromTerminalEndedAfterALastLine() {
    limitTime();
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
        return false;
    const int device = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
    if (device < 0 || ::dup2(device, STDIN_FILENO) != STDIN_FILENO || !discarded())
        return false;
    const std::string typed = "launch\x04\x04";
    return ::write(terminal, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
}

// Standard input holds the launch and stays open; standard output is a pipe whose reader has gone. The
// device must end as soon as the launch's lines cannot be written, not wait for a next line.
bool toGoneReaderWithInputLeftOpen() {
    limitTime();
    int input[2];
    if (::pipe(input) != 0 || ::dup2(input[0], STDIN_FILENO) != STDIN_FILENO || !toPipeWithoutReader())
        return false;
    const std::string launch = "launch\n";
    return ::write(input[1], launch.data(), launch.size()) == static_cast<ssize_t>(launch.size());
}

TEST_F(DeviceHostileInputTest, StandardInputRunsAsItComesAndInputThatCannotBeReadIsAnError) {
    EXPECT_EXIT(std::exit(runApphost({"-"}, fromFolder)), testing::ExitedWithCode(2),
                "^<stdin>:1: cannot read the scenario\n$");
    EXPECT_EXIT(std::exit(runApphost({"-"}, fromClosedInput)), testing::ExitedWithCode(2),
                "^<stdin>: cannot read the scenario: Bad file descriptor\n$");
    EXPECT_EXIT(std::exit(runApphost({"/nonexistent/s.scenario"})), testing::ExitedWithCode(2),
                "^/nonexistent/s\\.scenario: cannot read the scenario: No such file or directory\n$");
    EXPECT_EXIT(std::exit(runApphost({"-"}, fromDrivingProgram)), testing::ExitedWithCode(2),
                "^<stdin>:3: unknown command: bogus\n$");
    EXPECT_EXIT(std::exit(runApphost({"-"}, fromTerminalEndedAfterALastLine)), testing::ExitedWithCode(0),
                "^$");
    EXPECT_EXIT(std::exit(runApphost({"-"}, toGoneReaderWithInputLeftOpen)), testing::ExitedWithCode(1),
                lostTranscriptLine("Broken pipe"));
}

// The address space the process has mapped, in bytes.
rlim_t mappedBytes() {
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// Runs the scenario with at most `more` bytes of address space beyond what the process has mapped.
int runWithLittleMemory(const std::string& text, rlim_t more) {
    const rlimit limit{mappedBytes() + more, RLIM_INFINITY};
    ::setrlimit(RLIMIT_AS, &limit);
    return runScenario(text);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif

TEST_F(DeviceHostileInputTest, AScenarioNeedsMemoryForItsLinesOnlyAndALineTooLargeForItIsAnError) {
    if (addressSanitizer)
        GTEST_SKIP() << "AddressSanitizer maps its shadow memory beyond any tight limit";
    const rlim_t more = rlim_t{64} << 20;
    EXPECT_EXIT(std::exit(runWithLittleMemory("launch\nopen-url https://example.com/\n", more)),
                testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(
        std::exit(runWithLittleMemory("launch\n#" + std::string((std::size_t{60} << 20), 'x') + "\n", more)),
        testing::ExitedWithCode(2), errorLine("s.scenario", 2, "not enough memory for the line"));
}

TEST_F(DeviceHostileInputTest, EveryLineThatRunsOutOfMemoryEndsWithTheErrorNeverAnAbort) {
    if (addressSanitizer)
        GTEST_SKIP() << "AddressSanitizer maps its shadow memory beyond any tight limit";
    // An unknown command as long as memory allows: its error costs no more than the line.
    EXPECT_EXIT(std::exit(runWithLittleMemory("launch\n" + std::string(std::size_t{60} << 20, '\x01') + "\n",
                                              rlim_t{384} << 20)),
                testing::ExitedWithCode(2), errorLine("s.scenario", 2, "unknown command: ..."));
    // A user info of a million bytes, out of memory at any point of its line: while it is parsed, handed on,
    // printed or dropped (the JSON library allocates as it destroys a value), or as the launch starts a
    // thread. The line runs, or ends with the error; it never aborts.
    std::string objects = "{\"a\":[{}";
    while (objects.size() < (std::size_t{1} << 20) - 4)
        objects += ",{}";
    const std::string notification = "launch\nremote-notification " + objects + "]}\n";
    const auto ranOrFailed = [](int status) {
        return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2);
    };
    const std::string errorOrNone = "^([^\n]*/s\\.scenario:(1: cannot start a thread: Resource temporarily "
                                    "unavailable|2: not enough memory for the line)\n)?$";
    for (rlim_t more = rlim_t{8} << 20; more <= rlim_t{256} << 20; more += rlim_t{8} << 20) {
        SCOPED_TRACE(more >> 20);
        EXPECT_EXIT(std::exit(runWithLittleMemory(notification, more)), ranOrFailed, errorOrNone);
    }
}

} // namespace
