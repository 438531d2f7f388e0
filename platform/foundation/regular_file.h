// Opening a file for reading only when it is a regular file, without ever blocking on a FIFO or a device.
// Any thread.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>

namespace foundation {

// An open descriptor that closes itself; invalid when the file is missing, unreadable or not a regular file,
// and then it says which.
class RegularFile {
  public:
    enum class Failure {
        none,
        missing,    // nothing has the name (a path holding a NUL names nothing)
        notRegular, // a folder, a FIFO, a device, ...
        other,      // it could not be opened or examined
    };

    // Opens without blocking, then refuses anything but a regular file.
    static RegularFile open(const std::string& path);

    // The moved-from file holds no descriptor and fails for no reason it can tell.
    RegularFile(RegularFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), failure_(std::exchange(other.failure_, Failure::other)) {}
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    explicit operator bool() const { return fd_ >= 0; }
    Failure failure() const { return failure_; }
    int fd() const { return fd_; }
    // Reads up to `size` bytes, again when a signal interrupts: the count read, 0 at the end, -1 on an error.
    // Opening never waits, but a read waits as long as the file system does (a network file system, a
    // kernel log).
    ssize_t read(void* buffer, std::size_t size) const;

  private:
    explicit RegularFile(int fd) : fd_(fd) {}
    explicit RegularFile(Failure failure) : failure_(failure) {}

    int fd_ = -1;
    Failure failure_ = Failure::none;
};

} // namespace foundation
