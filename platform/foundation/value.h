// The dynamic value that crosses between JavaScript and native code, user infos and settings
// (null, bool, integer, unsigned, double, string, array, object). Keys print sorted. Any thread.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace foundation {

using Value = nlohmann::json;

// Compact JSON text with sorted keys.
inline std::string toJson(const Value& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Copying and printing a value recurse, one level at a time: text from outside nested deeper than this is
// refused when it is read. Far beyond any real user info or argument.
inline constexpr int maxJsonDepth = 256;

struct ParsedJson {
    enum class Outcome { parsed, malformed, nestedTooDeep };
    Outcome outcome = Outcome::malformed;
    Value value; // null unless parsed
};

// Parses JSON text without recursing, refusing it when it opens more than maxJsonDepth arrays or objects. The
// whole text is read: anything after the value but white space makes it malformed. Costs in proportion to the
// text, however it nests: the depth is checked in a first pass that builds nothing, and the value is then
// built without a per-value callback (the library's callback scans the enclosing container each time a
// value closes, which costs the square of their number).
ParsedJson parseJson(const std::string& text);

} // namespace foundation
