#include "platform/device/descriptor_writer.h"

#include "platform/device/descriptor_wait.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace device {

void DescriptorWriter::failIfClosed() {
    if (!error_ && ::fcntl(fd_, F_GETFD) == -1)
        error_ = errno;
}

void DescriptorWriter::write(std::string_view text) {
    while (!text.empty() && !error_) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0) {
            error_ = EIO; // a descriptor that takes nothing and reports no error would never end
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitUntilReady(fd_, POLLOUT)) // until its reader has taken some
                error_ = errno;
        } else if (errno != EINTR) {
            error_ = errno;
        }
    }
}

} // namespace device
