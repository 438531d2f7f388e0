// A file descriptor that its owner either opened, and closes with it, or only borrows (standard input). Main
// thread.
#pragma once

#include <utility>

#include <unistd.h>

namespace device {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    static FileDescriptor owned(int fd) { return FileDescriptor(fd, true); }
    static FileDescriptor borrowed(int fd) { return FileDescriptor(fd, false); }

    FileDescriptor(FileDescriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        std::swap(owned_, other.owned_);
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (owned_ && fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

  private:
    FileDescriptor(int fd, bool owned) : fd_(fd), owned_(owned) {}

    int fd_ = -1;
    bool owned_ = false;
};

} // namespace device
