// What a scenario command may use: the command line, the transcript, errors, the launch state and time.
// Main thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace runtime {
class Bridge;
}

namespace device {

// How long one duration that a scenario gives may be (a wait, a latency, a media duration), and how far all
// its waits may move the clock: far more than any scenario needs, far less than the clock can count (about
// 292 years), so that no deadline made from them can overflow.
inline constexpr double maxDurationSeconds = 366.0 * 24 * 3600;
inline constexpr double maxClockSeconds = 100 * maxDurationSeconds;
// How many main-queue tasks (timer firings, progress ticks, posted work) one scenario line may run: a playing
// item alone ticks ten times a second, so a long wait could keep the device busy for minutes. At this bound
// one line costs well under a second.
inline constexpr std::size_t maxTasksPerLine = 1'000'000;
// How many audio players may be mounted at once. Every player that starts playing stops all the others, so
// the end of an interruption, which starts them all, costs the square of their number in one line; at this
// bound about a million pauses, a few seconds.
inline constexpr std::size_t maxMountedPlayers = 1'000;
// The longest scenario line, before its "\n".
inline constexpr std::size_t maxLineBytes = std::size_t{64} << 20;
// The longest argument of a line: one word (an id, a URL, a token), or the JSON text of a value (a user
// info, a property, a call's arguments). Far beyond any real one; what a line does with its arguments (parse,
// copy, print) then stays within a second and a few hundred megabytes, whatever they hold.
inline constexpr std::size_t maxArgumentBytes = std::size_t{1} << 20;
// The longest player id: the end of an interruption prints the id of each of the players it starts.
inline constexpr std::size_t maxPlayerIdBytes = std::size_t{4} << 10;
// The longest source URL, of a property or a media declaration: every mounted player may keep its own.
inline constexpr std::size_t maxSourceURLBytes = std::size_t{64} << 10;

struct Options {
    std::string resources;
    std::optional<std::string> updates;
    std::optional<std::string> launchAsset;
    std::optional<std::string> updateSource;
    bool realTime = false;
    std::string scenario;
};

class Context {
  public:
    Context(Options options, std::string delegateClassName)
        : options_(std::move(options)), delegateClassName_(std::move(delegateClassName)) {}

    const Options& options() const { return options_; }
    const std::string& delegateClassName() const { return delegateClassName_; }

    // One transcript line (thread-safe), its control characters escaped so that no outside text can make a
    // line of its own. Folders named with nameFolder() appear by their role. The lines are written when the
    // scenario line ends, and while it runs each time at least 1 MiB of them has gathered. Once a write
    // fails, no later line is written: the device ends the scenario at its next settle() and exits with
    // status 1.
    static void print(const std::string& line);
    // From now on the transcript names the folder (and file URLs in it) by `role`, such as "<updates>", so
    // that a transcript reads the same on every machine.
    static void nameFolder(std::string path, const std::string& role);
    // Ends the scenario with exit status 2 and a line naming the file, the line number and `message`.
    [[noreturn]] void fail(const std::string& message) const;

    // The runtime's bridge; a scenario error while there is none.
    runtime::Bridge& bridge() const;

    bool launched() const { return launched_; }
    void markLaunched() { launched_ = true; }

    // Runs the main queue's due work and waits for the background queues, until nothing is due now. The
    // device settles after each line, which ends the line: the work since the previous settle, this one's
    // included, may run at most maxTasksPerLine main-queue tasks, past which it is a scenario error. Ends the
    // scenario, before the next round of work, once a transcript line could not be written.
    void settle();
    // Moves time forward (or, in real-time mode, lets it pass), running all work due meanwhile within the
    // line's tasks; a scenario error when the clock would pass maxClockSeconds.
    void wait(double seconds);

  private:
    // settle() without ending the line.
    void runDueWork();
    // A scenario error when a run stopped for want of tasks.
    void expectWithinBudget(bool ranAll) const;

    Options options_;
    std::string delegateClassName_;
    bool launched_ = false;
    std::size_t tasksLeft_ = maxTasksPerLine; // for the current line
};

} // namespace device
