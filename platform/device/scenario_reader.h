// Reads a scenario one line at a time, from a file or standard input, holding only the line it reads. Main
// thread.
#pragma once

#include "platform/device/file_descriptor.h"

#include <array>
#include <cstddef>
#include <string>

namespace device {

class ScenarioReader {
  public:
    // `name` is a file, or "-" for standard input. Opens it at once, so that a closed standard input is found
    // before any other file the device opens can take its place.
    explicit ScenarioReader(const std::string& name);

    // The error that kept the input from opening (errno); 0 once it is open.
    int openError() const { return openError_; }
    // Reads the next line, without its "\n", into `line`; false at the end of the input, which is kept once
    // seen. A scenario error when the input cannot be read (then failed() holds and nothing more can be
    // read), or once the line is longer than maxLineBytes: the line then holds no more than one byte past the
    // limit, the input was read at most a chunk further, and the next call first passes over the rest of the
    // line.
    bool next(std::string& line);
    // The number of the line that next() reads or read last; 0 before the first.
    std::size_t lineNumber() const { return number_; }
    bool failed() const { return failed_; }

  private:
    // Fills the chunk with what the input gives next; false at its end.
    bool refill();
    // Passes over what is left of a line too long to take; false when the input ends first.
    bool skipRestOfLine();

    FileDescriptor input_;
    int openError_ = 0;
    std::size_t number_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    bool skipping_ = false;
    std::array<char, 64 * 1024> chunk_;
    std::size_t start_ = 0, end_ = 0; // the part of the chunk not taken yet
};

} // namespace device
