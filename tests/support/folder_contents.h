// What a folder and its files hold, for a test to compare: the names of the entries and the bytes of a file.
// Any thread.
#pragma once

#include <string>
#include <vector>

namespace test {

// The names of the folder's immediate entries, sorted.
std::vector<std::string> namesIn(const std::string& folder);
// All the bytes of the file; nothing when it cannot be read.
std::string contentsOf(const std::string& path);

} // namespace test
