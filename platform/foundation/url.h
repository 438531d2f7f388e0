// A parsed URL (RFC 3986 via uriparser) and file URLs made from paths. An immutable value whose copies share
// one text, as the platform's URL objects do, so that every object that holds a source holds it once; any
// thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace foundation {

class URL {
  public:
    // The URL the text spells, or nothing for the empty string and text that is no valid URL reference.
    static std::optional<URL> fromString(const std::string& text);
    // A file URL for an absolute path (the path is percent-encoded as needed).
    static URL fileURLWithPath(const std::string& path);

    const std::string& absoluteString() const { return parts_->text; }
    const std::string& scheme() const { return parts_->scheme; }
    bool isFileURL() const { return parts_->scheme == "file"; }
    // The decoded path.
    const std::string& path() const { return parts_->path; }
    // The path's last non-empty segment ("/" for the root, "" without a path).
    std::string lastPathComponent() const;

    bool operator==(const URL& other) const {
        return parts_ == other.parts_ || parts_->text == other.parts_->text;
    }

  private:
    struct Parts {
        std::string text;
        std::string scheme;
        std::string path;
    };

    URL(std::string text, std::string scheme, std::string path);

    std::shared_ptr<const Parts> parts_; // never null
};

} // namespace foundation
