#include "platform/device/transcript.h"

#include "platform/device/printable.h"

#include <unistd.h>

namespace device {

namespace {

// Once this much has gathered, it is written out before the scenario line ends, so that a line that prints
// millions of lines holds only so much.
constexpr std::size_t flushBytes = std::size_t{1} << 20;

} // namespace

Transcript& Transcript::shared() {
    static auto* transcript = new Transcript; // other threads may print while the process ends
    return *transcript;
}

Transcript::Transcript() : output_(STDOUT_FILENO) {
}

void Transcript::failIfOutputClosed() {
    std::lock_guard lock(mutex_);
    output_.failIfClosed();
}

void Transcript::print(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (output_.error())
        return;
    pending_ += printable(folders_.apply(line));
    pending_ += '\n';
    if (pending_.size() >= flushBytes) {
        output_.write(pending_);
        pending_.clear();
    }
}

void Transcript::nameFolder(std::string path, const std::string& role) {
    std::lock_guard lock(mutex_);
    folders_.add(std::move(path), role);
}

void Transcript::flush() {
    std::lock_guard lock(mutex_);
    output_.write(pending_);
    pending_.clear();
    if (pending_.capacity() > flushBytes)
        pending_.shrink_to_fit();
}

void Transcript::write(std::string_view text) {
    std::lock_guard lock(mutex_);
    output_.write(text);
}

int Transcript::lostError() {
    std::lock_guard lock(mutex_);
    return output_.error();
}

} // namespace device
