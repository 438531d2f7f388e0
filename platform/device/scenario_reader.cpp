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

} // namespace

ScenarioReader::ScenarioReader(const std::string& name) {
    if (name != "-") {
        fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        ownsFd_ = true;
    } else if (::fcntl(STDIN_FILENO, F_GETFD) != -1) {
        fd_ = STDIN_FILENO;
    }
}

ScenarioReader::~ScenarioReader() {
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
}

bool ScenarioReader::next(std::string& line) {
    if (line.capacity() > keptCapacity)
        std::string().swap(line);
    line.clear();
    ++number_;
    bool any = false;
    for (;;) {
        if (start_ == end_ && !refill())
            return any;
        any = true;
        const char* from = chunk_.data() + start_;
        const auto* newline = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
        const std::size_t available = (newline ? newline : chunk_.data() + end_) - from;
        const std::size_t taken = std::min(available, maxLineBytes + 1 - line.size());
        line.append(from, taken);
        start_ += taken;
        if (line.size() > maxLineBytes)
            throw ScenarioError("the line is longer than " + std::to_string(maxLineBytes >> 20) + " MiB");
        if (newline) {
            ++start_;
            return true;
        }
    }
}

bool ScenarioReader::refill() {
    for (;;) {
        const ssize_t n = ::read(fd_, chunk_.data(), chunk_.size());
        if (n > 0) {
            start_ = 0;
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n == 0)
            return false;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            waitUntilReady(fd_, POLLIN); // until its writer has given more
        else if (errno != EINTR)
            throw ScenarioError("cannot read the scenario");
    }
}

} // namespace device
