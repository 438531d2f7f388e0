/*
 * Parses text with uriparser into scheme and decoded path, and builds escaped file URLs from raw
 * paths. Both paths end in the private constructor, which puts text, scheme and path into one
 * shared immutable Parts.
 */
#include "platform/foundation/url.h"

#include <uriparser/Uri.h>

#include <memory>
#include <vector>

namespace foundation {

namespace {

std::string range(const UriTextRangeA& r) {
    // uriparser leaves absent parts as null pointers, which give the empty string.
    return r.first && r.afterLast ? std::string(r.first, r.afterLast) : std::string();
}

std::string decoded(std::string text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    // Unescaping in place needs a NUL-terminated buffer and returns the new end. The decoded text
    // is never longer, so it fits; plus signs stay as they are.
    const char* end = uriUnescapeInPlaceExA(buffer.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    return std::string(static_cast<const char*>(buffer.data()), end);
}

} // namespace

URL::URL(std::string text, std::string scheme, std::string path)
    : parts_(std::make_shared<const Parts>(Parts{std::move(text), std::move(scheme), std::move(path)})) {
}

std::optional<URL> URL::fromString(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    UriUriA uri;
    const char* errorPos = nullptr;
    if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPos) != URI_SUCCESS)
        return std::nullopt;
    // Frees what the parser allocated on every return after a successful parse.
    std::unique_ptr<UriUriA, void (*)(UriUriA*)> guard(&uri, uriFreeUriMembersA);
    std::string path;
    if (uri.absolutePath || (uri.hostText.first && uri.pathHead))
        path = "/";
    for (auto* segment = uri.pathHead; segment; segment = segment->next) {
        path += range(segment->text);
        if (segment->next)
            path += "/";
    }
    return URL(text, range(uri.scheme), decoded(path));
}

URL URL::fileURLWithPath(const std::string& path) {
    // Sized for the worst case of escaping, plus the NUL it writes.
    std::vector<char> escaped(path.size() * 6 + 1);
    const char* end =
        uriEscapeExA(path.data(), path.data() + path.size(), escaped.data(), URI_FALSE, URI_FALSE);
    std::string text(static_cast<const char*>(escaped.data()), end);
    // Keep the separators readable.
    std::string readable;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "/a b" escapes to "%2Fa%20b" and is restored to "/a%20b".
        if (text.compare(i, 3, "%2F") == 0) {
            readable += '/';
            i += 2;
        } else {
            readable += text[i];
        }
    }
    // The path is kept unescaped, exactly as given.
    return URL("file://" + readable, "file", path);
}

std::string URL::lastPathComponent() const {
    const std::string& whole = path();
    if (whole.empty())
        return {};
    // Trailing slashes are skipped: "/a/bc/" ends at index 4 and starts after the slash at 2,
    // giving "bc". A path of only slashes gives "/".
    std::size_t end = whole.find_last_not_of('/');
    if (end == std::string::npos)
        return "/";
    std::size_t start = whole.find_last_of('/', end);
    return whole.substr(start == std::string::npos ? 0 : start + 1,
                        end - (start == std::string::npos ? 0 : start + 1) + 1);
}

} // namespace foundation
