#include "platform/services/update_source.h"

#include "platform/foundation/value.h"
#include "platform/services/sha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace services {

namespace {

// A name that can only ever mean a file inside one folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool isDigest(const std::string& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool exists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

bool isReadableFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular;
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

// Copies the whole of `from` into the open file `to`, and makes it durable.
bool copyInto(const std::string& from, int to) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::array<char, 64 * 1024> buffer;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(to, buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok && ::fsync(to) == 0;
}

} // namespace

UpdateSource::Read UpdateSource::readManifest(UpdateManifest& manifest) const {
    const std::string path = directory_ + "/manifest.json";
    if (!exists(path))
        return Read::missing;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf()))
        return Read::malformed;
    const auto value = foundation::Value::parse(text.str(), nullptr, false);
    if (!value.is_object())
        return Read::malformed;
    for (const char* key : {"id", "bundle", "sha256"})
        if (!value.contains(key) || !value[key].is_string())
            return Read::malformed;
    manifest = {value["id"], value["bundle"], lowered(value["sha256"])};
    if (!isPlainFileName(manifest.id) || !isPlainFileName(manifest.bundle) || !isDigest(manifest.sha256))
        return Read::malformed;
    return Read::ok;
}

UpdateSource::Check UpdateSource::check(const std::optional<std::string>& updatesDirectory) const {
    UpdateManifest manifest;
    switch (readManifest(manifest)) {
    case Read::missing:
        return {Answer::noUpdate, std::nullopt};
    case Read::malformed:
        return {Answer::error, std::nullopt};
    case Read::ok:
        break;
    }
    if (!updatesDirectory)
        return {Answer::error, manifest};
    if (exists(*updatesDirectory + "/" + manifest.id + ".bundle"))
        return {Answer::noUpdate, manifest};
    if (!isReadableFile(directory_ + "/" + manifest.bundle))
        return {Answer::error, manifest};
    return {Answer::updateAvailable, manifest};
}

std::optional<std::string> UpdateSource::fetch(const std::optional<std::string>& updatesDirectory) const {
    UpdateManifest manifest;
    if (!updatesDirectory || readManifest(manifest) != Read::ok)
        return std::nullopt;
    return store(*updatesDirectory, manifest);
}

std::optional<std::string> UpdateSource::store(const std::string& updatesDirectory,
                                               const UpdateManifest& manifest) const {
    // The temporary name never ends in ".bundle", so the launch-bundle selection cannot pick a half-written
    // or unverified copy.
    std::string temporary = updatesDirectory + "/" + manifest.id + ".download-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::nullopt;
    const bool copied = copyInto(directory_ + "/" + manifest.bundle, fd);
    const bool closed = ::close(fd) == 0;
    const std::string name = manifest.id + ".bundle";
    if (copied && closed && sha256OfFile(temporary) == manifest.sha256 &&
        ::rename(temporary.c_str(), (updatesDirectory + "/" + name).c_str()) == 0)
        return name;
    ::unlink(temporary.c_str());
    return std::nullopt;
}

} // namespace services
