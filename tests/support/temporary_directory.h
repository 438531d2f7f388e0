// A fresh directory under the system's temporary folder, removed with everything in it when the object goes.
// Files in it can be given exact modification times. Test thread.
#pragma once

#include "platform/foundation/date.h"

#include <string>

namespace test {

class TemporaryDirectory {
  public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string pathOf(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file (replacing it) and answers its path.
    std::string writeFile(const std::string& name, const std::string& contents) const;
    std::string makeDirectory(const std::string& name) const;
    std::string makeSymbolicLink(const std::string& name, const std::string& target) const;
    // Sets the entry's modification time (of the link itself for a symbolic link).
    void setModificationTime(const std::string& name, foundation::Date modified) const;

  private:
    std::string path_;
};

} // namespace test
