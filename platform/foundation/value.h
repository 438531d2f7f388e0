// The dynamic value that crosses between JavaScript and native code, user infos and settings
// (null, bool, integer, unsigned, double, string, array, object). Keys print sorted. Any thread.
#pragma once

#include <nlohmann/json.hpp>

namespace foundation {

using Value = nlohmann::json;

// Compact JSON text with sorted keys.
inline std::string toJson(const Value& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace foundation
