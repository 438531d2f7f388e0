// SHA-256 digests of files, through libcrypto. Any thread.
#pragma once

#include <optional>
#include <string>

namespace services {

// The file's digest as 64 lower-case hexadecimal digits, or nothing when it cannot be read.
std::optional<std::string> sha256OfFile(const std::string& path);

} // namespace services
