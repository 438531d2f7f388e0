// Opening a file for reading only when it is a regular file, without ever blocking on a FIFO or a device.
// Any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>

namespace foundation {

// An open descriptor that closes itself; invalid when the file is missing, unreadable or not a regular file.
class RegularFile {
  public:
    // Opens without blocking, then refuses anything but a regular file.
    static RegularFile open(const std::string& path);

    RegularFile(RegularFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Reads up to `size` bytes, again when a signal interrupts: the count read, 0 at the end, -1 on an error.
    ssize_t read(void* buffer, std::size_t size) const;

  private:
    explicit RegularFile(int fd) : fd_(fd) {}

    int fd_ = -1;
};

} // namespace foundation
