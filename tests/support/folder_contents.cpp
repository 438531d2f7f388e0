/*
 * Lists a folder's entry names in sorted order, so comparisons do not depend on directory order,
 * and reads a file's bytes in binary mode.
 */
#include "support/folder_contents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace test
