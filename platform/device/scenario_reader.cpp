/*
 * Reads scenario lines through a 64 KiB chunk that refill fills with read(), so only the current
 * line and one chunk are held. next copies bytes up to the next newline into the caller's string;
 * a line past maxLineBytes throws and sets skipping_, and the following call drops the rest of
 * that line through skipRestOfLine before counting a new one. refill waits on an input that has
 * nothing yet and turns any other read error into a ScenarioError.
 */
#include "platform/device/scenario_reader.h"

#include "platform/device/context.h"
#include "platform/device/descriptor_wait.h"
#include "platform/device/scenario_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace device {

namespace {

// A line that held more than this keeps no room for the next ones.
constexpr std::size_t keptCapacity = std::size_t{1} << 20;

// For "-" standard input is borrowed, so it is not closed here; fcntl checks that descriptor 0 is
// open and gives -1 when it is closed.
FileDescriptor openInput(const std::string& name) {
    if (name != "-")
        return FileDescriptor::owned(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    return FileDescriptor::borrowed(::fcntl(STDIN_FILENO, F_GETFD) != -1 ? STDIN_FILENO : -1);
}

} // namespace

ScenarioReader::ScenarioReader(const std::string& name) : input_(openInput(name)) {
    if (!input_)
        openError_ = errno;
}

bool ScenarioReader::next(std::string& line) {
    // Drops a buffer that one long line grew past 1 MiB instead of keeping it for every later
    // line.
    if (line.capacity() > keptCapacity)
        std::string().swap(line);
    line.clear();
    // The tail of a line that was too long is passed over first, so it is never read as a line of
    // its own.
    if (skipping_ && !skipRestOfLine())
        return false;
    ++number_;
    bool any = false;
    for (;;) {
        // At the end of input a last line without a newline still returns true; nothing left gives
        // false.
        if (start_ == end_ && !refill())
            return any;
        any = true;
        const char* from = chunk_.data() + start_;
        const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
        const std::size_t available = (newline ? newline : chunk_.data() + end_) - from;
        // Takes at most one byte past the limit, enough to detect an overlong line without holding
        // all of it.
        const std::size_t taken = std::min(available, maxLineBytes + 1 - line.size());
        line.append(from, taken);
        start_ += taken;
        if (line.size() > maxLineBytes) {
            skipping_ = true;
            throw ScenarioError("the line is longer than " + std::to_string(maxLineBytes >> 20) + " MiB");
        }
        if (newline) {
            // Steps over the newline itself, which the line does not include.
            ++start_;
            return true;
        }
    }
}

bool ScenarioReader::skipRestOfLine() {
    for (;;) {
        if (start_ == end_ && !refill())
            return false;
        const char* from = chunk_.data() + start_;
        if (const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - start_))) {
            start_ += newline - from + 1;
            skipping_ = false;
            return true;
        }
        start_ = end_;
    }
}

bool ScenarioReader::refill() {
    while (!ended_ && !failed_) {
        const ssize_t n = ::read(input_.get(), chunk_.data(), chunk_.size());
        if (n > 0) {
            start_ = 0;
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0)
            ended_ = true;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            failed_ = !waitUntilReady(input_.get(), POLLIN); // until its writer has given more
        else if (errno != EINTR)
            failed_ = true;
    }
    // failed_ stays set, so every later call skips the loop and throws again.
    if (failed_)
        throw ScenarioError("cannot read the scenario");
    return false;
}

} // namespace device
