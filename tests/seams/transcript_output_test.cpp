// How the device hands its transcript to standard output. Nothing outside shows how the bytes were handed
// over, so this program links the device with a `write` of its own that records what reaches standard output
// and answers as a slow, non-blocking or failing output would. Each run is a child process (a death test).
#include "support/apphost_run.h"
#include "support/folder_contents.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// How standard output answers once armed.
struct Output {
    bool armed = false;
    // Takes at most this many bytes a call, and answers EAGAIN to every other call, as a full non-blocking
    // pipe with a slow reader does.
    std::size_t mostPerCall = 0;
    bool refuseNext = false;
    // Fails with EIO the first write that holds this text, and every one after it.
    std::string failFrom;
    bool failing = false;
    std::string taken;
    int writes = 0;
};

Output output;

Output slowAndFull() {
    Output answers;
    answers.mostPerCall = 7;
    return answers;
}

Output failingFrom(const std::string& text) {
    Output answers;
    answers.failFrom = text;
    return answers;
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
    if (fd != STDOUT_FILENO || !output.armed)
        return static_cast<ssize_t>(::syscall(SYS_write, fd, data, size));
    ++output.writes;
    const std::string_view text(static_cast<const char*>(data), size);
    if (!output.failFrom.empty() && text.find(output.failFrom) != std::string_view::npos)
        output.failing = true;
    if (output.failing) {
        errno = EIO;
        return -1;
    }
    if (output.mostPerCall) {
        output.refuseNext = !output.refuseNext;
        if (!output.refuseNext) {
            errno = EAGAIN;
            return -1;
        }
        size = std::min(size, output.mostPerCall);
    }
    output.taken.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
}

namespace {

// What a run's output took, and how many writes it was handed.
struct Taken {
    std::string text;
    int writes = 0;
};

// The children are forked (gtest's "fast" death tests) from a parent that runs no threads, so that they
// write into the parent's folder, which the parent removes.
class TranscriptOutputTest : public testing::Test {
  protected:
    // Runs the scenario in a child whose output answers as `answers` says; the child must end with `status`
    // and standard error match `errors`.
    Taken run(const std::string& scenario, const Output& answers, int status,
              const std::string& errors = "") {
        const std::string path = folder.writeFile("s.scenario", scenario);
        EXPECT_EXIT(
            {
                std::freopen("/dev/null", "w", stdout);
                output = answers;
                output.armed = true;
                const int exitStatus = test::runApphost({path});
                output.armed = false;
                folder.writeFile("taken", output.taken);
                folder.writeFile("writes", std::to_string(output.writes));
                std::exit(exitStatus);
            },
            testing::ExitedWithCode(status), errors);
        return {test::contentsOf(folder.pathOf("taken")),
                std::atoi(test::contentsOf(folder.pathOf("writes")).c_str())};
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
    EXPECT_EQ(run(scenario, slowAndFull(), 0).text, plain);
}

TEST_F(TranscriptOutputTest, EachScenarioLineIsWrittenAtOnceAtItsEnd) {
    // One write for each line that prints.
    const Taken taken = run("launch\nopen-url https://example.com/\norientations\n# no line\n", Output{}, 0);
    EXPECT_EQ(taken.writes, 3);
    EXPECT_EQ(taken.text.substr(taken.text.rfind('\n', taken.text.size() - 2) + 1), "orientations -> 2\n");
}

TEST_F(TranscriptOutputTest, NoLineIsWrittenAfterTheFirstWriteThatFails) {
    // The launch's lines fail; the lines after it are not written, nor is the unknown command reported.
    EXPECT_EQ(run("launch\nopen-url https://example.com/\nbogus\n", failingFrom("launch -> true"), 1).text,
              "");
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
        failingFrom("player: play"), 1, "^apphost: cannot write the transcript: Input/output error\n$");
}

} // namespace
