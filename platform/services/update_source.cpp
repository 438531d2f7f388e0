#include "platform/services/update_source.h"

#include "platform/foundation/line_characters.h"
#include "platform/foundation/regular_file.h"
#include "platform/foundation/value.h"
#include "platform/services/sha256.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

namespace services {

namespace {

// A temporary name is this mark and six letters or digits. Older versions put the id before the mark, so
// their names have the same ending; the length of the current ones does not depend on the id.
constexpr std::string_view temporaryMark = ".download-";
constexpr std::string_view temporaryLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t temporaryRandomLength = 6;

// A name that can only ever mean a file inside one folder, and that prints as what it is.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           foundation::printsAsItIs(name);
}

bool isDigest(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A manifest whose id and bundle can each only mean a file inside one folder, with its digest in the
// lower-case form that a fetch compares.
bool isWellFormed(const UpdateManifest& manifest) {
    return isPlainFileName(manifest.id) && isPlainFileName(manifest.bundle) && isDigest(manifest.sha256);
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string bundleName(const UpdateManifest& manifest) {
    return manifest.id + ".bundle";
}

// Whether an entry is there, without following a link; unknown when the file system cannot tell.
enum class Presence { absent, present, unknown };

Presence presenceOf(int directory, const std::string& name) {
    struct stat status;
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return Presence::present;
    return errno == ENOENT ? Presence::absent : Presence::unknown;
}

// The whole file when it holds at most `limit` bytes; nothing when it holds more or cannot be read. Reads at
// most one byte past the limit, whatever the file's size.
std::optional<std::string> readAtMost(const foundation::RegularFile& file, std::size_t limit) {
    std::string text(limit + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t n = file.read(text.data() + size, text.size() - size);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    if (size > limit)
        return std::nullopt;
    text.resize(size);
    return text;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies the whole of `from` into the open file `to` and makes it durable; `digest` takes in every byte
// written.
bool copyInto(const foundation::RegularFile& from, int to, Sha256& digest) {
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t n = from.read(buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            return ::fsync(to) == 0;
        if (!writeAll(to, buffer.data(), static_cast<std::size_t>(n)))
            return false;
        digest.update(buffer.data(), static_cast<std::size_t>(n));
    }
}

bool isTemporaryName(std::string_view name) {
    if (name.size() < temporaryMark.size() + temporaryRandomLength)
        return false;
    const std::string_view ending = name.substr(name.size() - temporaryMark.size() - temporaryRandomLength);
    return ending.substr(0, temporaryMark.size()) == temporaryMark &&
           ending.substr(temporaryMark.size()).find_first_not_of(temporaryLetters) == std::string_view::npos;
}

// The updates directory, held open so that every name in it is resolved in the same folder.
class UpdatesFolder {
  public:
    // Invalid when no path is given, or it does not name a directory.
    explicit UpdatesFolder(const std::optional<std::string>& path)
        : fd_(path ? ::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK) : -1) {}
    ~UpdatesFolder() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    UpdatesFolder(const UpdatesFolder&) = delete;
    UpdatesFolder& operator=(const UpdatesFolder&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Creates a file under a fresh temporary name, with the permissions of any file the application writes
    // (0666 less the umask), and locks it for as long as the answered descriptor stays open: no clean-up
    // removes it meanwhile. Answers the descriptor, or -1.
    int createTemporary(std::string& name) const {
        std::random_device random;
        std::uniform_int_distribution<std::size_t> letter(0, temporaryLetters.size() - 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = temporaryMark;
            for (std::size_t i = 0; i < temporaryRandomLength; ++i)
                name += temporaryLetters[letter(random)];
            const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0)
                return -1;
            const Lock lock = lockNamed(fd, name);
            if (lock == Lock::held)
                return fd;
            ::close(fd);
            // Another fetch's clean-up took the new file before it was locked, and removes it.
            if (lock == Lock::taken)
                continue;
            ::unlinkat(fd_, name.c_str(), 0);
            return -1;
        }
        return -1;
    }

    // Removes the temporary files of fetches that have ended (those no fetch holds locked), of this device or
    // another one sharing the folder. Folders and links with such a name stay, and nothing outside this
    // folder is looked at.
    void removeTemporaries() const {
        const int listed = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (!listing) {
            if (listed >= 0)
                ::close(listed);
            return;
        }
        while (const dirent* entry = ::readdir(listing)) {
            struct stat status;
            if (!isTemporaryName(entry->d_name) ||
                ::fstatat(fd_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
                continue;
            const int fd =
                ::openat(fd_, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (lockNamed(fd, entry->d_name) == Lock::held)
                ::unlinkat(fd_, entry->d_name, 0);
            ::close(fd);
        }
        ::closedir(listing);
    }

    // Gives the file `from` the name `to` instead, never in place of a file that has that name.
    bool renameWithoutReplacing(const std::string& from, const std::string& to) const {
        if (::renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // A file system without the exclusive rename: a new link is refused too when the name is taken.
        if ((errno != EINVAL && errno != ENOSYS) || ::linkat(fd_, from.c_str(), fd_, to.c_str(), 0) != 0)
            return false;
        ::unlinkat(fd_, from.c_str(), 0);
        return true;
    }

    // Makes the names given in this folder durable.
    bool sync() const { return ::fsync(fd_) == 0; }

    // Whether `name` still names the regular file open as `fd`, and not another file made under it since.
    bool stillNames(int fd, const std::string& name) const {
        struct stat opened, named;
        return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
               ::fstatat(fd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    }

  private:
    enum class Lock { held, taken, failed };

    // Locks the file open as `fd` without waiting. Held only while `name` still names it; taken when another
    // holds it, or took it and removed it first; failed when the file system cannot lock.
    Lock lockNamed(int fd, const std::string& name) const {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            return errno == EWOULDBLOCK ? Lock::taken : Lock::failed;
        return stillNames(fd, name) ? Lock::held : Lock::taken;
    }

    int fd_;
};

// Copies the bundle under a temporary name and gives the copy its name only once it is whole, durable and
// matches the digest. The temporary name never ends in ".bundle", so the launch-bundle selection cannot pick
// a half-written or unverified copy.
std::optional<std::string> store(const std::string& bundlePath, const UpdatesFolder& updates,
                                 const UpdateManifest& manifest) {
    const auto bundle = foundation::RegularFile::open(bundlePath);
    if (!bundle)
        return std::nullopt;
    std::string temporary;
    const int fd = updates.createTemporary(temporary);
    if (fd < 0)
        return std::nullopt;
    Sha256 digest;
    const std::string name = bundleName(manifest);
    const bool named = copyInto(bundle, fd, digest) && digest.finish() == manifest.sha256 &&
                       updates.renameWithoutReplacing(temporary, name);
    if (!named)
        ::unlinkat(updates.fd(), temporary.c_str(), 0);
    // A name that the folder could not make durable may be lost in a crash: it is taken back, so that a fetch
    // that stores nothing leaves nothing behind.
    const bool durable = named && updates.sync();
    if (named && !durable && updates.stillNames(fd, name))
        ::unlinkat(updates.fd(), name.c_str(), 0);
    ::close(fd); // lets go of the lock, once the temporary name is gone
    return durable ? std::optional(name) : std::nullopt;
}

} // namespace

UpdateSource::Read UpdateSource::readManifest(UpdateManifest& manifest) const {
    const auto file = foundation::RegularFile::open(directory_ + "/manifest.json");
    if (!file)
        return file.failure() == foundation::RegularFile::Failure::missing ? Read::missing : Read::invalid;
    const auto text = readAtMost(file, manifestSizeLimit);
    if (!text)
        return Read::invalid;
    const auto parsed = foundation::parseJson(*text);
    const auto& value = parsed.value;
    if (!value.is_object())
        return Read::invalid;
    for (const char* key : {"id", "bundle", "sha256"})
        if (!value.contains(key) || !value[key].is_string())
            return Read::invalid;
    manifest = {value["id"], value["bundle"], lowered(value["sha256"])};
    return isWellFormed(manifest) ? Read::ok : Read::invalid;
}

UpdateSource::Check UpdateSource::check(const std::optional<std::string>& updatesDirectory) const {
    UpdateManifest manifest;
    switch (readManifest(manifest)) {
    case Read::missing:
        return {Answer::noUpdate, std::nullopt};
    case Read::invalid:
        return {Answer::error, std::nullopt};
    case Read::ok:
        break;
    }
    const UpdatesFolder updates(updatesDirectory);
    if (!updates)
        return {Answer::error, manifest};
    // A name longer than the file system's limit is "too long", not absent: the bundle could never be stored.
    switch (presenceOf(updates.fd(), bundleName(manifest))) {
    case Presence::present:
        return {Answer::noUpdate, manifest};
    case Presence::unknown:
        return {Answer::error, manifest};
    case Presence::absent:
        break;
    }
    if (!foundation::RegularFile::open(bundlePath(manifest)))
        return {Answer::error, manifest};
    return {Answer::updateAvailable, manifest};
}

std::optional<std::string> UpdateSource::fetch(const UpdateManifest& found,
                                               const std::optional<std::string>& updatesDirectory) const {
    const UpdatesFolder updates(updatesDirectory);
    if (!updates)
        return std::nullopt;
    updates.removeTemporaries();
    if (!isWellFormed(found))
        return std::nullopt;
    return store(bundlePath(found), updates, found);
}

} // namespace services
