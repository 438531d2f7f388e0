#include "platform/foundation/value.h"

#include <cstddef>
#include <string>

namespace foundation {

namespace {

// Reads the text's events without building anything, and stops at the first array or object that opens past
// the depth limit.
class DepthCheck : public nlohmann::json_sax<Value> {
  public:
    bool tooDeep() const { return tooDeep_; }

    bool start_object(std::size_t) override { return open(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool key(string_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    bool open() {
        tooDeep_ = ++depth_ > maxJsonDepth;
        return !tooDeep_;
    }
    bool close() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    bool tooDeep_ = false;
};

} // namespace

void dismantle(Value& value) noexcept {
    if (value.is_array()) {
        auto& children = value.get_ref<Value::array_t&>();
        for (auto& child : children)
            dismantle(child);
        children.clear();
    } else if (value.is_object()) {
        auto& children = value.get_ref<Value::object_t&>();
        for (auto& [key, child] : children)
            dismantle(child);
        children.clear();
    }
}

ParsedJson parseJson(const std::string& text) {
    // The parser takes a NUL for the end of the text and would ignore what follows. JSON allows no NUL byte
    // anywhere (not even in a string, where it must be escaped), so text that holds one is malformed.
    if (text.find('\0') != std::string::npos)
        return {};
    DepthCheck check;
    if (!Value::sax_parse(text, &check))
        return {check.tooDeep() ? ParsedJson::Outcome::nestedTooDeep : ParsedJson::Outcome::malformed, {}};
    // The first pass accepted the text, so this one cannot fail.
    return {ParsedJson::Outcome::parsed, Value::parse(text, nullptr, false)};
}

} // namespace foundation
