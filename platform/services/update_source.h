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
    // the updates directory is not given or is not a directory. Never waits on a file.
    Check check(const std::optional<std::string>& updatesDirectory) const;
    // Removes the temporary files that earlier fetches left in the updates directory, copies the bundle to a
    // temporary name there, checks the copy's SHA-256 and only then renames it to <id>.bundle. Answers the
    // stored file name, or nothing (and nothing stored).
    std::optional<std::string> fetch(const std::optional<std::string>& updatesDirectory) const;

  private:
    enum class Read { missing, invalid, ok };
    Read readManifest(UpdateManifest& manifest) const;
    std::string bundlePath(const UpdateManifest& manifest) const {
        return directory_ + "/" + manifest.bundle;
    }

    std::string directory_;
};

} // namespace services
