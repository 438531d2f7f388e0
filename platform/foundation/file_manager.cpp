/*
 * Lists directories and reads item attributes through POSIX calls, reporting a failure as a
 * FileError holding errno and its message. A listing packs its names into one string with end
 * offsets; when it is destroyed its storage moves into a thread-local spare, which the next
 * withSpareStorage on that thread takes back, so repeated listings reuse their buffers. Attributes
 * sit in a fixed array of at most two entries. The default manager is a never-freed shared pointer
 * that setDefaultManager replaces.
 */
#include "platform/foundation/file_manager.h"

#include "platform/foundation/system_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace foundation {

namespace {

std::shared_ptr<FileManager>& installed() {
    static auto* manager = new std::shared_ptr<FileManager>(std::make_shared<FileManager>());
    return *manager;
}

// `error` is optional; ENOENT for "/x" gives the description "/x: " followed by strerror's text.
void fill(FileError* error, int code, const std::string& path) {
    if (error)
        *error = FileError{code, path + ": " + std::strerror(code)};
}

// The path for a system call, or null with `error` filled when it names no file.
const char* checkedPath(const std::string& path, FileError* error) {
    // A null from systemPath is reported as ENOENT.
    const char* name = systemPath(path);
    if (!name)
        fill(error, ENOENT, path);
    return name;
}

// Storage of the last listing that ended on this thread.
struct SpareStorage {
    std::string names;
    std::vector<std::size_t> ends;
};
thread_local SpareStorage spare;

} // namespace

DirectoryListing::~DirectoryListing() {
    // Only a larger buffer replaces the spare, so the spare keeps the largest capacity a listing
    // on this thread has ended with.
    if (names_.capacity() > spare.names.capacity())
        spare.names.swap(names_);
    if (ends_.capacity() > spare.ends.capacity())
        spare.ends.swap(ends_);
}

// Swapping leaves the spare empty, so two listings alive on one thread never share a buffer.
DirectoryListing DirectoryListing::withSpareStorage() {
    DirectoryListing listing;
    listing.names_.swap(spare.names);
    listing.ends_.swap(spare.ends);
    // clear keeps the capacity taken from the spare.
    listing.names_.clear();
    listing.ends_.clear();
    return listing;
}

DirectoryListing::DirectoryListing(std::initializer_list<std::string_view> names) {
    for (auto name : names)
        append(name);
}

void DirectoryListing::append(std::string_view name) {
    names_ += name;
    // ends_ holds each name's end offset; appending "a" then "bc" gives names_ "abc" and ends_ {1,
    // 3}, and operator[](1) reads the bytes from 1 to 3.
    ends_.push_back(names_.size());
}

FileAttributes::FileAttributes(std::initializer_list<Entry> entries) {
    for (const auto& entry : entries) {
        // The duplicate check is a linear search over at most two entries.
        if (size_ == capacity || find(entry.first) != end())
            throw std::invalid_argument("file attributes: a key given twice, or more keys than there are");
        entries_[size_++] = entry;
    }
}

const FileAttributes::Entry* FileAttributes::find(std::string_view key) const {
    return std::find_if(begin(), end(), [key](const Entry& entry) { return key == entry.first; });
}

FileManager& FileManager::defaultManager() {
    return *installed();
}

void FileManager::setDefaultManager(std::shared_ptr<FileManager> manager) {
    // A null manager brings back a fresh real-file-system manager.
    installed() = manager ? std::move(manager) : std::make_shared<FileManager>();
}

std::optional<DirectoryListing> FileManager::contentsOfDirectoryAtPath(const std::string& path,
                                                                       FileError* error) const {
    const char* systemName = checkedPath(path, error);
    if (!systemName)
        return std::nullopt;
    DIR* directory = ::opendir(systemName);
    if (!directory) {
        fill(error, errno, path);
        return std::nullopt;
    }
    auto names = DirectoryListing::withSpareStorage();
    // readdir returns null both at the end and on error, so errno is cleared first and a nonzero
    // value after the loop means an error.
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const char* name = entry->d_name;
        // Leaves out exactly "." and ".."; ".hidden" and "..x" are kept.
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
            names.append(name);
    }
    // Saved before closedir, which can change errno.
    const int readError = errno;
    ::closedir(directory);
    if (readError) {
        fill(error, readError, path);
        return std::nullopt;
    }
    return names;
}

std::optional<FileAttributes> FileManager::attributesOfItemAtPath(const std::string& path,
                                                                  FileError* error) const {
    const char* systemName = checkedPath(path, error);
    if (!systemName)
        return std::nullopt;
    struct stat status;
    // lstat reads a symbolic link itself, not its target.
    if (::lstat(systemName, &status) != 0) {
        fill(error, errno, path);
        return std::nullopt;
    }
    // The Date constructor carries any nanoseconds outside 0 to 999,999,999 into the seconds.
    const Date modified(std::chrono::seconds(status.st_mtim.tv_sec),
                        std::chrono::nanoseconds(status.st_mtim.tv_nsec));
    // The two keys differ, so this list stays within the constructor's rules.
    return FileAttributes{
        {NSFileModificationDate, modified},
        {NSFileSize, static_cast<std::uint64_t>(status.st_size)},
    };
}

} // namespace foundation
