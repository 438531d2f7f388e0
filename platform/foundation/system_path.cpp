/*
 * Returns the string's own buffer, valid only while path stays unchanged.
 */
#include "platform/foundation/system_path.h"

namespace foundation {

const char* systemPath(const std::string& path) {
    return path.find('\0') == std::string::npos ? path.c_str() : nullptr;
}

} // namespace foundation
