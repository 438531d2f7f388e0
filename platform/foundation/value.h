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

// Parses JSON text without recursing, refusing it as soon as it opens more than maxJsonDepth arrays or
// objects. The whole text is read: anything after the value but white space makes it malformed.
inline ParsedJson parseJson(const std::string& text) {
    // The parser takes a NUL for the end of the text and would ignore what follows. JSON allows no NUL byte
    // anywhere (not even in a string, where it must be escaped), so text that holds one is malformed.
    if (text.find('\0') != std::string::npos)
        return {};
    struct TooDeep {};
    try {
        Value value = Value::parse(
            text,
            [](int depth, Value::parse_event_t event, Value&) {
                const bool opens =
                    event == Value::parse_event_t::object_start || event == Value::parse_event_t::array_start;
                if (opens && depth >= maxJsonDepth)
                    throw TooDeep{};
                return true;
            },
            false);
        if (value.is_discarded())
            return {};
        return {ParsedJson::Outcome::parsed, std::move(value)};
    } catch (const TooDeep&) {
        return {ParsedJson::Outcome::nestedTooDeep, {}};
    }
}

} // namespace foundation
