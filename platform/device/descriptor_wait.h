// Waiting on a file descriptor that is not ready yet: a non-blocking standard input with nothing in it, or
// a non-blocking standard output that is full. Any thread.
#pragma once

#include <cerrno>

#include <poll.h>

namespace device {

// Returns true once `fd` is ready for `events` (POLLIN or POLLOUT), or reports an error or a hang-up, which
// the next read or write then meets. False, with errno set, when the wait itself fails (for want of memory,
// say): the descriptor is then as good as failed, since waiting again would only spin.
inline bool waitUntilReady(int fd, short events) {
    pollfd descriptor{fd, events, 0};
    for (;;) {
        if (::poll(&descriptor, 1, -1) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

} // namespace device
