#include "platform/device/folder_names.h"

#include "platform/foundation/url.h"

#include <algorithm>
#include <string_view>

namespace device {

namespace {

constexpr std::string_view fileScheme = "file://";

bool afterFileScheme(const std::string& line, std::size_t at) {
    return at >= fileScheme.size() &&
           line.compare(at - fileScheme.size(), fileScheme.size(), fileScheme) == 0;
}

// What stands on either side of a path in a line: white space (and other control characters), quotes, "=",
// "," and brackets. The same set opens and closes a path, so that "(/a)" and "[/a]" read like " /a ".
bool delimitsPath(char c) {
    return static_cast<unsigned char>(c) <= ' ' ||
           std::string_view("\"'=,()[]{}").find(c) != std::string_view::npos;
}

bool startsPath(const std::string& line, std::size_t at) {
    return at == 0 || delimitsPath(line[at - 1]) || afterFileScheme(line, at);
}

// Whether a folder's path that ends before `at` ends a path there, or goes on into the folder.
bool endsFolder(const std::string& line, std::size_t at, bool root) {
    if (at < line.size() && line[at] == '/')
        return true;
    if (root)
        return false;
    return at == line.size() || delimitsPath(line[at]);
}

} // namespace

void FolderNames::add(std::string path, std::string role) {
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    std::string encoded = foundation::URL::fileURLWithPath(path).absoluteString().substr(fileScheme.size());
    Folder folder{std::move(path), std::move(encoded), std::move(role)};
    auto at = std::find_if(folders_.begin(), folders_.end(),
                           [&](const Folder& other) { return other.path.size() < folder.path.size(); });
    folders_.insert(at, std::move(folder));
}

const FolderNames::Folder* FolderNames::match(const std::string& line, std::size_t at,
                                              std::size_t& length) const {
    if (!startsPath(line, at))
        return nullptr;
    for (const auto& folder : folders_) {
        for (const std::string* form : {&folder.path, &folder.encoded}) {
            if (form == &folder.encoded && !afterFileScheme(line, at))
                continue;
            if (line.compare(at, form->size(), *form) == 0 &&
                endsFolder(line, at + form->size(), folder.path.empty())) {
                length = form->size();
                return &folder;
            }
        }
    }
    return nullptr;
}

std::string FolderNames::apply(const std::string& line) const {
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
        std::size_t length = 0;
        if (const Folder* folder = match(line, at, length)) {
            out += folder->role;
            at += length;
        }
        // The character after a folder is "/" or ends the path: it starts no other folder.
        if (at < line.size())
            out += line[at++];
    }
    return out;
}

} // namespace device
