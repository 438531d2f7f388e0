/*
 * Escapes each character that foundation::lineCharacterAt flags as unable to stand raw in a line,
 * and copies every other character's bytes unchanged.
 */
#include "platform/device/printable.h"

#include "platform/foundation/line_characters.h"

namespace device {

namespace {

void appendEscaped(std::string& out, char32_t code) {
    switch (code) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    default:
        constexpr const char* digits = "0123456789abcdef";
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += digits[(code >> shift) & 0xF];
    }
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The index moves by each character's byte length, so a multi-byte UTF-8 sequence is copied or
    // escaped whole.
    for (std::size_t at = 0; at < text.size();) {
        const auto character = foundation::lineCharacterAt(text, at);
        if (character.unsafeCodePoint)
            appendEscaped(out, *character.unsafeCodePoint);
        else
            out.append(text, at, character.length);
        at += character.length;
    }
    return out;
}

} // namespace device
