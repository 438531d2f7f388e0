// A path in the form the system calls take: a C string, which the calls read only up to its first NUL. A path
// that holds a NUL would so reach another file, and is refused instead. Any thread.
#pragma once

#include <string>

namespace foundation {

// The path as a C string, or null when it holds a NUL (such a path names no file).
const char* systemPath(const std::string& path);

} // namespace foundation
