// The simulated device's transcript while other threads print into it or read it: an update check answering
// on its own thread, a thread whose write fails while the main thread asks, and a slow reader on the other
// end of a non-blocking pipe. Each run is a child process (a death test), since the device owns the process's
// platform while it runs.
#include "platform/device/transcript.h"
#include "support/apphost_run.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

class DeviceOutputThreadsTest : public testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A launch whose update check finds the sample update and fetches it on the controller's thread, then a
// reload that chooses it.
int runUpdateScenario() {
    test::TemporaryDirectory folder;
    const std::string updates = folder.makeDirectory("updates");
    const std::string scenario = folder.writeFile("s.scenario", "launch\nreload\n");
    return test::runApphost({"--updates", updates, "--update-source",
                             std::string(APPHOST_SOURCE_DIR) + "/examples/app/update-source", scenario});
}

TEST_F(DeviceOutputThreadsTest, AnOutputThatFailsWhileTheUpdateCheckPrintsEndsTheDeviceWithStatus1) {
    EXPECT_EXIT(
        {
            std::freopen("/dev/full", "w", stdout);
            std::exit(runUpdateScenario());
        },
        testing::ExitedWithCode(1), "^apphost: cannot write the transcript: No space left on device\n$");
}

TEST_F(DeviceOutputThreadsTest, APartThatAnotherThreadWritesAndFailsIsSeenByTheMainThread) {
    EXPECT_EXIT(
        {
            std::freopen("/dev/full", "w", stdout);
            auto& transcript = device::Transcript::shared();
            std::atomic<bool> printed = false;
            // Lines enough (2 MB) that the printing thread writes a part out itself, and its write fails; the
            // main thread never flushes here.
            std::thread printer([&] {
                for (int i = 0; i < 20'000; ++i)
                    transcript.print("updates: " + std::string(100, 'x'));
                printed = true;
            });
            // The main thread asks, as the device does between lines, while the other thread writes.
            while (!printed)
                (void)transcript.lostError();
            printer.join();
            std::exit(transcript.lostError() == ENOSPC ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^$");
}

// Fifty players that each start and stop the one before, then the end of an interruption that starts them
// all again: 4,200 lines, far more than the pipe holds.
std::string manyPlayers() {
    std::string scenario = "launch\nplatform media https://example.com/p.mp3 1000\n";
    for (int i = 0; i < 50; ++i) {
        const std::string id = "p" + std::to_string(i);
        scenario +=
            "mount " + id + "\nprop " + id + " sourceURL \"https://example.com/p.mp3\"\ntap " + id + "\n";
    }
    return scenario + "interruption ended 1\nshow p49\n";
}

TEST_F(DeviceOutputThreadsTest, ASlowReaderOnANonBlockingPipeGetsTheWholeTranscript) {
    EXPECT_EXIT(
        {
            int ends[2];
            if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) != STDOUT_FILENO)
                std::exit(99);
            ::close(ends[1]);
            ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096);
            ::fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK);
            std::string taken;
            std::thread reader([&, in = ends[0]] {
                char chunk[512];
                for (ssize_t n; (n = ::read(in, chunk, sizeof chunk)) > 0;)
                    taken.append(chunk, static_cast<std::size_t>(n));
            });
            int status = 0;
            {
                test::TemporaryDirectory folder;
                status = test::runApphost({folder.writeFile("s.scenario", manyPlayers())});
            }
            ::close(STDOUT_FILENO);
            reader.join();
            const auto lastLine = taken.rfind('\n', taken.size() - 2) + 1;
            std::fprintf(stderr, "lines=%zu last=%s",
                         static_cast<std::size_t>(std::count(taken.begin(), taken.end(), '\n')),
                         taken.c_str() + lastLine);
            std::exit(status);
        },
        testing::ExitedWithCode(0),
        "^lines=4200 last=p49 state=playing playing=true button=pause.fill spinner=off progress=0.000 "
        "retries=0\n$");
}

} // namespace
