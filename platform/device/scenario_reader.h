// Reads a scenario one line at a time, from a file or standard input, holding only the line it reads. Main
// thread.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace device {

class ScenarioReader {
  public:
    // `name` is a file, or "-" for standard input. Opens it at once, so that a closed standard input is found
    // before any other file the device opens can take its place.
    explicit ScenarioReader(const std::string& name);
    ~ScenarioReader();
    ScenarioReader(const ScenarioReader&) = delete;
    ScenarioReader& operator=(const ScenarioReader&) = delete;

    bool opened() const { return fd_ >= 0; }
    // Reads the next line, without its "\n", into `line`; false at the end of the input. A scenario error
    // when the input cannot be read, or once the line is longer than maxLineBytes (the line then holds no
    // more than one byte past the limit, and the input was read at most a chunk further).
    bool next(std::string& line);
    // The number of the line that next() reads or read last; 0 before the first.
    std::size_t lineNumber() const { return number_; }

  private:
    // Fills the chunk with what the input gives next; false at its end.
    bool refill();

    int fd_ = -1;
    bool ownsFd_ = false;
    std::size_t number_ = 0;
    std::array<char, 64 * 1024> chunk_;
    std::size_t start_ = 0, end_ = 0; // the part of the chunk not taken yet
};

} // namespace device
