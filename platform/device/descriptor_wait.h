// Waiting on a file descriptor that is not ready yet: a non-blocking standard input with nothing in it, or
// a non-blocking standard output that is full. Any thread.
#pragma once

#include <cerrno>

#include <poll.h>

namespace device {

// Returns once `fd` is ready for `events` (POLLIN or POLLOUT), or reports an error or a hang-up, which the
// next read or write then meets.
inline void waitUntilReady(int fd, short events) {
    pollfd descriptor{fd, events, 0};
    while (::poll(&descriptor, 1, -1) < 0 && errno == EINTR) {
    }
}

} // namespace device
