// How the device hands its transcript to standard output, its errors to standard error and takes its
// scenario from standard input. Nothing outside shows how the bytes were handed over or waited for, so this
// program links the device with a `write`, a `read` and a `poll` of its own that record what the device asks
// and answer as a slow, non-blocking or failing descriptor would. Each run is a child process (a death test).
#include "support/apphost_run.h"
#include "support/folder_contents.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// How standard output answers once armed.
struct Output {
    bool armed = false;
    // Takes at most this many bytes a call, and answers EAGAIN to every other call, as a full non-blocking
    // pipe with a slow reader does.
    std::size_t mostPerCall = 0;
    bool refuseNext = false;
    // Fails with EIO the first write that holds this text; the writes after it are taken, and counted.
    std::string failAt;
    bool failed = false;
    int writesAfterFailure = 0;
    // Answers 0 to every write, as an output that takes nothing and reports no error would.
    bool takesNothing = false;
    // Answers EAGAIN to every write, and the wait for it fails with ENOMEM.
    bool waitFails = false;
    // Throws from the first write, as a command that fails with an exception of its own would.
    bool throws = false;
    // Standard error is a non-blocking pipe that is full when the device first writes to it; a wait for it
    // empties it (the filler), as a slow reader would.
    bool fullErrors = false;
    int errorsReadEnd = -1;
    // Standard input, when the scenario is read from it: answers EAGAIN to every other read, as a
    // non-blocking pipe that its writer fills slowly does; with `inputWaitFails`, to every read, and the wait
    // for it fails with ENOMEM.
    bool slowInput = false;
    bool inputWaitFails = false;
    bool refuseNextRead = false;
    std::string taken;
    int writes = 0;
    int refusals = 0;      // the EAGAIN answers to writes
    int waits = 0;         // the polls for standard output
    int inputRefusals = 0; // the EAGAIN answers to reads
    int inputWaits = 0;    // the polls for standard input
};

Output output;

Output slowAndFull() {
    Output answers;
    answers.mostPerCall = 7;
    return answers;
}

Output failingAt(const std::string& text) {
    Output answers;
    answers.failAt = text;
    return answers;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
    if (fd != STDOUT_FILENO || !output.armed)
        return static_cast<ssize_t>(::syscall(SYS_write, fd, data, size));
    ++output.writes;
    output.writesAfterFailure += output.failed;
    const std::string_view text(static_cast<const char*>(data), size);
    if (std::exchange(output.throws, false))
        throw std::runtime_error("the output threw");
    if (!output.failAt.empty() && !output.failed && text.find(output.failAt) != std::string_view::npos) {
        output.failed = true;
        errno = EIO;
        return -1;
    }
    if (output.takesNothing)
        return 0;
    if (output.waitFails || output.mostPerCall) {
        output.refuseNext = !output.refuseNext;
        if (output.waitFails || !output.refuseNext) {
            errno = EAGAIN;
            ++output.refusals;
            return -1;
        }
        size = std::min(size, output.mostPerCall);
    }
    output.taken.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
}

extern "C" ssize_t read(int fd, void* data, std::size_t size) {
    if (fd == STDIN_FILENO && output.armed && (output.slowInput || output.inputWaitFails)) {
        output.refuseNextRead = !output.refuseNextRead;
        if (output.inputWaitFails || !output.refuseNextRead) {
            ++output.inputRefusals;
            errno = EAGAIN;
            return -1;
        }
    }
    return static_cast<ssize_t>(::syscall(SYS_read, fd, data, size));
}

// The C library declares poll's descriptors written only, though poll reads what each asks for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout) {
    if (!output.armed || count != 1)
        return static_cast<int>(::syscall(SYS_poll, descriptors, count, timeout));
    if (descriptors[0].fd == STDERR_FILENO && descriptors[0].events == POLLOUT && output.errorsReadEnd >= 0) {
        char filler[4096];
        while (::syscall(SYS_read, output.errorsReadEnd, filler, sizeof filler) > 0) {
        }
        descriptors[0].revents = POLLOUT;
        return 1;
    }
    const bool forInput = descriptors[0].fd == STDIN_FILENO && descriptors[0].events == POLLIN;
    const bool forOutput = descriptors[0].fd == STDOUT_FILENO && descriptors[0].events == POLLOUT;
    if (!forInput && !forOutput)
        return static_cast<int>(::syscall(SYS_poll, descriptors, count, timeout));
    ++(forInput ? output.inputWaits : output.waits);
    if (forInput ? output.inputWaitFails : output.waitFails) {
        errno = ENOMEM;
        return -1;
    }
    descriptors[0].revents = descriptors[0].events;
    return 1;
}
#pragma GCC diagnostic pop

namespace {

// What a run's output took and was asked.
struct Taken {
    std::string text;
    int writes = 0;
    int writesAfterFailure = 0;
    int refusals = 0;
    int waits = 0;
    int inputRefusals = 0;
    int inputWaits = 0;
};

// Makes standard error a full non-blocking pipe; answers the descriptor of the standard error it replaced.
int fillStandardError() {
    int ends[2];
    const int saved = ::dup(STDERR_FILENO);
    if (saved < 0 || ::pipe2(ends, O_NONBLOCK) != 0 || ::dup2(ends[1], STDERR_FILENO) != STDERR_FILENO)
        std::exit(99);
    ::close(ends[1]);
    const std::string filler(4096, 'F');
    while (::syscall(SYS_write, STDERR_FILENO, filler.data(), filler.size()) > 0) {
    }
    output.errorsReadEnd = ends[0];
    return saved;
}

// Hands what the pipe holds past its filler to the standard error it replaced, and puts that back.
void restoreStandardError(int saved) {
    std::string text;
    char chunk[4096];
    for (long n; (n = ::syscall(SYS_read, output.errorsReadEnd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    text.erase(0, text.find_first_not_of('F'));
    ::dup2(saved, STDERR_FILENO);
    ::syscall(SYS_write, STDERR_FILENO, text.data(), text.size());
}

// The children are forked (gtest's "fast" death tests) from a parent that runs no threads, so that they
// write into the parent's folder, which the parent removes.
class TranscriptOutputTest : public testing::Test {
  protected:
    // Runs the scenario in a child whose output answers as `answers` says; the child must end with `status`
    // and standard error match `errors`.
    // With `fromInput` the scenario is read from standard input.
    Taken run(const std::string& scenario, const Output& answers, int status, const std::string& errors = "",
              bool fromInput = false) {
        const std::string path = folder.writeFile("s.scenario", scenario);
        EXPECT_EXIT(
            {
                ::alarm(60); // a device that spins or waits for ever fails instead of hanging the suite
                std::freopen("/dev/null", "w", stdout);
                if (fromInput)
                    std::freopen(path.c_str(), "r", stdin);
                output = answers;
                output.armed = true;
                const int errors = answers.fullErrors ? fillStandardError() : -1;
                const int exitStatus = test::runApphost({fromInput ? "-" : path});
                output.armed = false;
                if (errors >= 0)
                    restoreStandardError(errors);
                folder.writeFile("taken", output.taken);
                folder.writeFile(
                    "counts",
                    std::to_string(output.writes) + " " + std::to_string(output.writesAfterFailure) + " " +
                        std::to_string(output.refusals) + " " + std::to_string(output.waits) + " " +
                        std::to_string(output.inputRefusals) + " " + std::to_string(output.inputWaits));
                std::exit(exitStatus);
            },
            testing::ExitedWithCode(status), errors);
        Taken taken{test::contentsOf(folder.pathOf("taken"))};
        std::istringstream(test::contentsOf(folder.pathOf("counts"))) >> taken.writes >>
            taken.writesAfterFailure >> taken.refusals >> taken.waits >> taken.inputRefusals >>
            taken.inputWaits;
        return taken;
    }

    test::TemporaryDirectory folder;
};

// A launch, an update found, and a player's whole life: many lines, from the main thread and the update
// check's.
const std::string scenario = "launch\n"
                             "platform media https://example.com/a.mp3 0.3\n"
                             "mount a\n"
                             "prop a sourceURL \"https://example.com/a.mp3\"\n"
                             "tap a\n"
                             "wait 1\n"
                             "show a\n";

TEST_F(TranscriptOutputTest, AnOutputThatTakesLittleAtATimeAndIsOftenFullGetsTheWholeTranscript) {
    const std::string plain = run(scenario, Output{}, 0).text;
    EXPECT_NE(plain.find("player-item: end"), std::string::npos) << plain;
    const Taken slow = run(scenario, slowAndFull(), 0);
    EXPECT_EQ(slow.text, plain);
    // Each time the output is full the device waits for it once, rather than asking again at once.
    EXPECT_GT(slow.refusals, 0);
    EXPECT_EQ(slow.waits, slow.refusals);
}

TEST_F(TranscriptOutputTest, AnInputThatHasNothingYetIsWaitedForAndOneThatCannotBeWaitedForIsAnError) {
    const std::string plain = run(scenario, Output{}, 0).text;
    Output slow;
    slow.slowInput = true;
    const Taken taken = run(scenario, slow, 0, "", true);
    EXPECT_EQ(taken.text, plain);
    // Each time the input has nothing yet the device waits for it to be readable, once.
    EXPECT_GT(taken.inputRefusals, 0);
    EXPECT_EQ(taken.inputWaits, taken.inputRefusals);
    Output unwaitable;
    unwaitable.inputWaitFails = true;
    EXPECT_EQ(run(scenario, unwaitable, 2, "^<stdin>:1: cannot read the scenario\n$", true).inputWaits, 1);
}

TEST_F(TranscriptOutputTest, EachScenarioLineIsWrittenAtOnceAtItsEnd) {
    // One write for each line that prints.
    const Taken taken = run("launch\nopen-url https://example.com/\norientations\n# no line\n", Output{}, 0);
    EXPECT_EQ(taken.writes, 3);
    EXPECT_EQ(taken.text.substr(taken.text.rfind('\n', taken.text.size() - 2) + 1), "orientations -> 2\n");
}

TEST_F(TranscriptOutputTest, NoLineIsWrittenAfterTheFirstWriteThatFails) {
    // The launch's lines fail; the output would take the lines after it, but the device writes none, nor
    // does it report the unknown command.
    const Taken taken = run("launch\nopen-url https://example.com/\nbogus\n", failingAt("launch -> true"), 1,
                            "^apphost: cannot write the transcript: Input/output error\n$");
    EXPECT_EQ(taken.text, "");
    EXPECT_EQ(taken.writesAfterFailure, 0);
}

TEST_F(TranscriptOutputTest, AnOutputThatTakesNothingOrCannotBeWaitedForEndsTheDeviceWithStatus1) {
    Output nothing;
    nothing.takesNothing = true;
    run("launch\n", nothing, 1, "^apphost: cannot write the transcript: Input/output error\n$");
    Output unwaitable;
    unwaitable.waitFails = true;
    EXPECT_EQ(
        run("launch\n", unwaitable, 1, "^apphost: cannot write the transcript: Cannot allocate memory\n$")
            .waits,
        1);
}

TEST_F(TranscriptOutputTest, AnErrorLineWaitsForAStandardErrorThatIsFull) {
    Output full;
    full.fullErrors = true;
    run("launch\nbogus\n", full, 2, "^[^\n]*/s\\.scenario:2: unknown command: bogus\n$");
}

TEST_F(TranscriptOutputTest, AnExceptionOfAnyKindEndsTheScenarioAsAnError) {
    Output throwing;
    throwing.throws = true;
    run("launch\norientations\n", throwing, 2, "^[^\n]*/s\\.scenario:1: the output threw\n$");
}

TEST_F(TranscriptOutputTest, ALostWriteWinsOverAScenarioErrorOnTheSameLine) {
    // The wait prints the player's start, then passes the bound of tasks for one line; its lines cannot be
    // written. Standard error holds only the lost transcript.
    run("platform media https://example.com/a.mp3 1000000\n"
        "platform media-latency 5\n"
        "launch\n"
        "mount a\n"
        "prop a sourceURL \"https://example.com/a.mp3\"\n"
        "tap a\n"
        "wait 100010\n",
        failingAt("player: play"), 1, "^apphost: cannot write the transcript: Input/output error\n$");
}

} // namespace
