// The folder that stands for the update server: DIR/manifest.json names a bundle in DIR and its SHA-256.
// Answers whether an update is there for an updates directory, and stores it there safely. Any thread; the
// update controller calls it on its own queue.
#pragma once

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

    explicit UpdateSource(std::string directory) : directory_(std::move(directory)) {}

    // No update when there is no manifest or <updates>/<id>.bundle exists; available when the manifest is
    // well formed and names a readable file; an error otherwise, and when there is no updates directory.
    Check check(const std::optional<std::string>& updatesDirectory) const;
    // Copies the bundle to a temporary name in the updates directory, checks the copy's SHA-256 and only then
    // renames it to <id>.bundle. Answers the stored file name, or nothing (and nothing stored).
    std::optional<std::string> fetch(const std::optional<std::string>& updatesDirectory) const;

  private:
    enum class Read { missing, malformed, ok };
    Read readManifest(UpdateManifest& manifest) const;
    std::optional<std::string> store(const std::string& updatesDirectory,
                                     const UpdateManifest& manifest) const;

    std::string directory_;
};

} // namespace services
