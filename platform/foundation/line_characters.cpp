#include "platform/foundation/line_characters.h"

namespace foundation {

namespace {

bool continuation(std::string_view text, std::size_t at, unsigned char low = 0x80,
                  unsigned char high = 0xBF) {
    if (at >= text.size())
        return false;
    const auto byte = static_cast<unsigned char>(text[at]);
    return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence of two or more bytes that starts at `at`, or 0.
std::size_t multibyteLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(text, at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(text, at + 1, low, high) && continuation(text, at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(text, at + 1, low, high) && continuation(text, at + 2) &&
                       continuation(text, at + 3)
                   ? 4
                   : 0;
    }
    return 0;
}

// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t decoded(std::string_view text, std::size_t at, std::size_t length) {
    char32_t code = static_cast<unsigned char>(text[at]) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return code;
}

bool isUnsafe(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

} // namespace

LineCharacter lineCharacterAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte >= 0x80 ? multibyteLength(text, at) : 0;
    // A stray byte stands for itself: from 0x80 to 0x9F it is a C1 control to an 8-bit terminal.
    const char32_t code = length > 0 ? decoded(text, at, length) : byte;
    return {length > 0 ? length : 1, isUnsafe(code) ? std::optional(code) : std::nullopt};
}

bool printsAsItIs(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto character = lineCharacterAt(text, at);
        if (character.unsafeCodePoint)
            return false;
        at += character.length;
    }
    return true;
}

} // namespace foundation
