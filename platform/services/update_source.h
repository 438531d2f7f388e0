// The folder that stands for the update server: DIR/manifest.json names a bundle in DIR and its SHA-256.
// Answers whether an update is there for an updates directory, and stores it there safely. Any thread; the
// update controller calls it on its own queue.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace services {

struct UpdateManifest {
    std::string id;
    std::string bundle;
    std::string sha256; // 64 lower-case hexadecimal digits
};

class UpdateSource {
  public:
    enum class Answer { noUpdate, updateAvailable, error };
    struct Check {
        Answer answer;
        std::optional<UpdateManifest> manifest; // when one was read
    };

    // A manifest longer than this is refused unread.
    static constexpr std::size_t manifestSizeLimit = 64 * 1024;

    explicit UpdateSource(std::string directory) : directory_(std::move(directory)) {}

    // No update when there is no manifest or <updates>/<id>.bundle exists; available when the manifest is
    // well formed, names a readable regular file and <id>.bundle can be stored; an error otherwise, and when
    // the updates directory is not given or is not a directory. Opens no file that could make it wait (a
    // FIFO or a device is refused); reading the manifest waits only as long as its file system does.
    Check check(const std::optional<std::string>& updatesDirectory) const;
    // Stores the update that a check found, without reading the manifest again: removes the temporary files
    // of fetches that have ended, copies the bundle to a temporary name in the updates directory, checks the
    // copy's SHA-256 against the one found and only then names it <id>.bundle, never in place of a file of
    // that name, and makes the name durable. Answers the stored file name, or nothing (and nothing stored).
    std::optional<std::string> fetch(const UpdateManifest& found,
                                     const std::optional<std::string>& updatesDirectory) const;

  private:
    enum class Read { missing, invalid, ok };
    Read readManifest(UpdateManifest& manifest) const;
    std::string bundlePath(const UpdateManifest& manifest) const {
        return directory_ + "/" + manifest.bundle;
    }

    std::string directory_;
};

} // namespace services
