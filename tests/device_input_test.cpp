// How the simulated device reads its scenario: line by line as it comes, within a limit on each argument and
// on memory, with an error line for input it cannot read. Each run is a child process (a death test), since
// the device owns the process's platform while it runs.
#include "support/apphost_run.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::string_literals;

// Runs a scenario of this text from a file of its own, removed before the run's status is answered.
int runScenario(const std::string& text) {
    test::TemporaryDirectory folder;
    std::freopen("/dev/null", "w", stdout);
    return test::runApphost({folder.writeFile("s.scenario", text)});
}

// Runs the device on standard input (and output) as `redirect` left them.
int runFromStandardInput(bool (*redirect)()) {
    std::freopen("/dev/null", "w", stdout);
    return redirect() ? test::runApphost({"-"}) : 99;
}

class DeviceInputTest : public testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::string errorAt(int line, const std::string& message) {
    return "^[^\n]*/s\\.scenario:" + std::to_string(line) + ": " + message + "\n$";
}

TEST_F(DeviceInputTest, AnArgumentLongerThan1MiBIsRefusedByName) {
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
            errorAt(2, std::string(c.what) + " is longer than 1 MiB, the device's limit for one argument"));
    }
}

bool fromFolder() {
    return std::freopen("/tmp", "r", stdin) != nullptr;
}

bool fromClosedInput() {
    return ::close(STDIN_FILENO) == 0;
}

// Standard input is a non-blocking pipe that holds the launch, and standard output a pipe read by a program
// that sends the next line only once it has seen the launch's answer: the device must run the launch before
// it reads on, and wait on the empty pipe instead of taking it for the end.
bool fromDrivingProgram() {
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
        std::string seen;
        char chunk[4096];
        for (ssize_t n; (n = ::read(out, chunk, sizeof chunk)) > 0;) {
            seen.append(chunk, static_cast<std::size_t>(n));
            if (in >= 0 && seen.find("launch -> true\n") != std::string::npos) {
                const std::string next = "bogus\n";
                (void)!::write(in, next.data(), next.size());
                ::close(in);
                in = -1;
            }
        }
    }).detach();
    return true;
}

TEST_F(DeviceInputTest, StandardInputRunsAsItComesAndInputThatCannotBeReadIsAnError) {
    EXPECT_EXIT(std::exit(runFromStandardInput(fromFolder)), testing::ExitedWithCode(2),
                "^<stdin>:1: cannot read the scenario\n$");
    EXPECT_EXIT(std::exit(runFromStandardInput(fromClosedInput)), testing::ExitedWithCode(2),
                "^<stdin>: cannot read the scenario\n$");
    EXPECT_EXIT(std::exit(runFromStandardInput(fromDrivingProgram)), testing::ExitedWithCode(2),
                "^<stdin>:2: unknown command: bogus\n$");
}

TEST_F(DeviceInputTest, TheErrorLineShowsANulInTheCommandWord) {
    EXPECT_EXIT(std::exit(runScenario("launch\nprop\0x a\n"s)), testing::ExitedWithCode(2),
                errorAt(2, "unknown command: prop\\\\u0000x"));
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

TEST_F(DeviceInputTest, AScenarioNeedsMemoryForItsLinesOnlyAndALineTooLargeForItIsAnError) {
    if (addressSanitizer)
        GTEST_SKIP() << "AddressSanitizer maps its shadow memory beyond any tight limit";
    const rlim_t more = rlim_t{64} << 20;
    EXPECT_EXIT(std::exit(runWithLittleMemory("launch\nopen-url https://example.com/\n", more)),
                testing::ExitedWithCode(0), "^$");
    EXPECT_EXIT(
        std::exit(runWithLittleMemory("launch\n#" + std::string((std::size_t{60} << 20), 'x') + "\n", more)),
        testing::ExitedWithCode(2), errorAt(2, "not enough memory for the line"));
}

} // namespace
