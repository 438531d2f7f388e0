// Writes text whole to one file descriptor (standard output or standard error), waiting while the descriptor
// cannot take more yet, and keeps the first error. Not thread-safe: its owner serialises the writes.
#pragma once

#include <string_view>

namespace device {

class DescriptorWriter {
  public:
    explicit DescriptorWriter(int fd) : fd_(fd) {}

    // Fails from the start when the descriptor is closed: the first file the device opened would take its
    // place.
    void failIfClosed();
    // Writes all of `text`, carrying on after short writes and signals and waiting while the descriptor is
    // full. At the first write that fails it keeps the error and writes nothing more, so that the reader
    // never gets text after some that was lost (though the last text it got may be cut).
    void write(std::string_view text);
    // The error of the write that failed; 0 while none has.
    int error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

} // namespace device
