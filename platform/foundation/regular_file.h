// Opening a file for reading only when it is a regular file, without ever blocking on a FIFO or a device.
// Any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace foundation {

// An open descriptor that closes itself; invalid when the file is missing, unreadable or not a regular file.
class RegularFile {
  public:
    // Opens without blocking, then refuses anything but a regular file.
    static RegularFile open(const std::string& path);

    RegularFile(RegularFile&& other) noexcept : fd_(other.release()), size_(other.size_) {}
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The file's size in bytes, as it was when it was opened.
    long long size() const { return size_; }
    // Reads up to `size` bytes, again when a signal interrupts: the count read, 0 at the end, -1 on an error.
    ssize_t read(void* buffer, std::size_t size) const;
    // Hands the descriptor over to the caller, who closes it.
    int release();

  private:
    RegularFile(int fd, long long size) : fd_(fd), size_(size) {}

    int fd_ = -1;
    long long size_ = 0;
};

} // namespace foundation
