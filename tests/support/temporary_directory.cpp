/*
 * Makes a uniquely named folder under the system's temporary path and removes it with all its
 * contents on destruction. Files, folders, symbolic links and times are made inside it by name.
 */
#include "support/temporary_directory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace test {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "apphost-test-XXXXXX").string();
    // mkdtemp replaces the trailing X's in place, so the pattern must be a writable string.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Errors are ignored, so destruction never throws, even if the folder is already gone.
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::writeFile(const std::string& name, const std::string& contents) const {
    const std::string path = pathOf(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    // This check comes after the write, so both an unopenable path and a failed write throw.
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return path;
}

std::string TemporaryDirectory::makeDirectory(const std::string& name) const {
    const std::string path = pathOf(name);
    std::filesystem::create_directories(path);
    return path;
}

std::string TemporaryDirectory::makeSymbolicLink(const std::string& name, const std::string& target) const {
    const std::string path = pathOf(name);
    std::filesystem::create_symlink(target, path);
    return path;
}

void TemporaryDirectory::setModificationTime(const std::string& name, foundation::Date modified) const {
    // The date's seconds and nanoseconds fill one timespec, which is used for both the access and
    // the modification time.
    const timespec time{static_cast<time_t>(modified.secondsSince1970().count()),
                        static_cast<long>(modified.nanoseconds().count())};
    const timespec times[2] = {time, time};
    // With AT_SYMLINK_NOFOLLOW, a symbolic link gets its own time set, not its target's.
    if (::utimensat(AT_FDCWD, pathOf(name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set the time of " + name);
}

} // namespace test
