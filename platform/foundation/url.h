// A parsed URL (RFC 3986 via uriparser) and file URLs made from paths. An immutable value; any thread.
#pragma once

#include <optional>
#include <string>

namespace foundation {

class URL {
  public:
    // The URL the text spells, or nothing for the empty string and text that is no valid URL reference.
    static std::optional<URL> fromString(const std::string& text);
    // A file URL for an absolute path (the path is percent-encoded as needed).
    static URL fileURLWithPath(const std::string& path);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    bool isFileURL() const { return scheme_ == "file"; }
    // The decoded path.
    const std::string& path() const { return path_; }
    // The path's last non-empty segment ("/" for the root, "" without a path).
    std::string lastPathComponent() const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

  private:
    URL(std::string text, std::string scheme, std::string path);

    std::string text_;
    std::string scheme_;
    std::string path_;
};

} // namespace foundation
