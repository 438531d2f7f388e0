#include "platform/device/transcript.h"

#include "platform/device/descriptor_wait.h"
#include "platform/device/printable.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace device {

namespace {

// Past this much, gathered lines are written out before the scenario line ends, so that a line that prints
// millions holds only so much.
constexpr std::size_t flushBytes = std::size_t{1} << 20;

} // namespace

Transcript& Transcript::shared() {
    static auto* transcript = new Transcript; // other threads may print while the process ends
    return *transcript;
}

void Transcript::failIfOutputClosed() {
    std::lock_guard lock(mutex_);
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1)
        error_ = errno;
}

void Transcript::print(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (error_)
        return;
    pending_ += printable(folders_.apply(line));
    pending_ += '\n';
    if (pending_.size() >= flushBytes) {
        writeLocked(pending_);
        pending_.clear();
    }
}

void Transcript::nameFolder(std::string path, const std::string& role) {
    std::lock_guard lock(mutex_);
    folders_.add(std::move(path), role);
}

void Transcript::flush() {
    std::lock_guard lock(mutex_);
    writeLocked(pending_);
    pending_.clear();
    if (pending_.capacity() > flushBytes)
        pending_.shrink_to_fit();
}

void Transcript::write(std::string_view text) {
    std::lock_guard lock(mutex_);
    writeLocked(text);
}

int Transcript::lostError() {
    std::lock_guard lock(mutex_);
    return error_;
}

void Transcript::writeLocked(std::string_view text) {
    while (!text.empty() && !error_) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) {
            error_ = EIO; // an output that takes nothing and reports no error would never end
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            waitUntilReady(STDOUT_FILENO, POLLOUT); // until its reader has taken some
        } else if (errno != EINTR) {
            error_ = errno;
        }
    }
}

} // namespace device
