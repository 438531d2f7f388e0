// Names folders in transcript lines by their role ("<updates>"), so that a transcript reads the same on every
// machine. Filled before the first scenario line; the device keeps it under the transcript's lock.
#pragma once

#include <string>
#include <vector>

namespace device {

class FolderNames {
  public:
    // From now on `path` (an absolute path), where it starts a path in a line, reads as `role`; so does its
    // percent-encoded form after "file://".
    void add(std::string path, std::string role);

    // The line with each folder replaced by its role where the folder's path starts a path (at the start of
    // the line, after white space, a quote, "=", ",", a bracket or "file://") and is followed by "/" or the
    // end of the path (the end of the line, or one of the characters that may start it). Where folders nest,
    // the innermost wins.
    std::string apply(const std::string& line) const;

  private:
    struct Folder {
        std::string path; // without a trailing "/": empty for the root folder
        std::string encoded;
        std::string role;
    };

    const Folder* match(const std::string& line, std::size_t at, std::size_t& length) const;

    std::vector<Folder> folders_; // the longest path first
};

} // namespace device
