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

// Empties the value from its leaves up. The library's own destructor first moves a container's children
// into a list, an allocation made where nothing may throw: when memory has run out, that aborts the process.
// An emptied value is destroyed without allocating. Recurses once for each level the value nests.
void dismantle(Value& value) noexcept;

// Holds a value that is dismantled before it is destroyed: for values large enough to meet a shortage of
// memory, such as text parsed from outside.
class DroppableValue {
  public:
    DroppableValue() = default;
    explicit DroppableValue(Value value) : value_(std::move(value)) {}
    DroppableValue(DroppableValue&&) = default;
    DroppableValue& operator=(DroppableValue&&) = default;
    ~DroppableValue() { dismantle(value_); }

    Value& operator*() { return value_; }
    const Value& operator*() const { return value_; }
    const Value* operator->() const { return &value_; }
    // Hands the value on to a holder that takes its dismantling over, leaving null.
    Value release() { return std::exchange(value_, nullptr); }

  private:
    Value value_;
};

struct ParsedJson {
    enum class Outcome { parsed, malformed, nestedTooDeep };
    Outcome outcome = Outcome::malformed;
    Value value; // null unless parsed
};

// Parses JSON text without recursing, refusing it when it opens more than maxJsonDepth arrays or objects. The
// whole text is read: anything after the value but white space makes it malformed. Costs in proportion to the
// text, however it nests: the depth is checked in a first pass that builds nothing, and the value is then
// built without a per-value callback (the library's callback scans the enclosing container each time an
// object closes, which costs the square of their number).
ParsedJson parseJson(const std::string& text);

} // namespace foundation
