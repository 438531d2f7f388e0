#include "platform/foundation/regular_file.h"

#include "platform/foundation/system_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace foundation {

RegularFile RegularFile::open(const std::string& path) {
    const char* name = systemPath(path);
    if (!name)
        return RegularFile(Failure::missing);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return RegularFile(errno == ENOENT ? Failure::missing : Failure::other);
    struct stat status;
    const bool examined = ::fstat(fd, &status) == 0;
    if (!examined || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return RegularFile(examined ? Failure::notRegular : Failure::other);
    }
    // The flag means nothing to reads of a regular file; clear it so that later reads behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return RegularFile(fd);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

ssize_t RegularFile::read(void* buffer, std::size_t size) const {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace foundation
