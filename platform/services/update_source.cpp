#include "platform/services/update_source.h"

#include "platform/foundation/line_characters.h"
#include "platform/foundation/regular_file.h"
#include "platform/foundation/value.h"
#include "platform/services/sha256.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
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
           foundation::fitsOneLine(name);
}

bool isDigest(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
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
    // (0666 less the umask). Answers its descriptor, or -1.
    int createTemporary(std::string& name) const {
        std::random_device random;
        std::uniform_int_distribution<std::size_t> letter(0, temporaryLetters.size() - 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = temporaryMark;
            for (std::size_t i = 0; i < temporaryRandomLength; ++i)
                name += temporaryLetters[letter(random)];
            const int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        return -1;
    }

    // Removes the temporary files that fetches cut short left here. Folders and links with such a name stay,
    // and nothing outside this folder is looked at.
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
            if (isTemporaryName(entry->d_name) &&
                ::fstatat(fd_, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
                ::unlinkat(fd_, entry->d_name, 0);
        }
        ::closedir(listing);
    }

  private:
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
    const bool copied = copyInto(bundle, fd, digest);
    const bool closed = ::close(fd) == 0;
    const std::string name = bundleName(manifest);
    if (copied && closed && digest.finish() == manifest.sha256 &&
        ::renameat(updates.fd(), temporary.c_str(), updates.fd(), name.c_str()) == 0)
        return name;
    ::unlinkat(updates.fd(), temporary.c_str(), 0);
    return std::nullopt;
}

} // namespace

UpdateSource::Read UpdateSource::readManifest(UpdateManifest& manifest) const {
    const std::string path = directory_ + "/manifest.json";
    switch (presenceOf(AT_FDCWD, path)) {
    case Presence::absent:
        return Read::missing;
    case Presence::unknown:
        return Read::invalid;
    case Presence::present:
        break;
    }
    const auto file = foundation::RegularFile::open(path);
    const auto text = file ? readAtMost(file, manifestSizeLimit) : std::nullopt;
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
    if (!isPlainFileName(manifest.id) || !isPlainFileName(manifest.bundle) || !isDigest(manifest.sha256))
        return Read::invalid;
    return Read::ok;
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

std::optional<std::string> UpdateSource::fetch(const std::optional<std::string>& updatesDirectory) const {
    const UpdatesFolder updates(updatesDirectory);
    if (!updates)
        return std::nullopt;
    updates.removeTemporaries();
    UpdateManifest manifest;
    if (readManifest(manifest) != Read::ok)
        return std::nullopt;
    return store(bundlePath(manifest), updates, manifest);
}

} // namespace services
