// Which characters of outside text cannot stand raw in one line of a transcript or a log: those that end a
// line for some reader or drive a terminal. Any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace foundation {

// One character of UTF-8 text, as a line takes it.
struct LineCharacter {
    std::size_t length; // its bytes; 1 for a byte that starts no well-formed sequence
    // Its code point when it cannot stand raw in a line: a C0 control, DEL, a C1 control (U+0080 to U+009F,
    // also as a stray byte from 0x80 to 0x9F, which an 8-bit terminal takes as one), the line and paragraph
    // separators U+2028 and U+2029, which JavaScript and many other readers take as line ends, or a
    // bidirectional formatting character (U+202A to U+202E, U+2066 to U+2069), which makes a terminal or a
    // review show the line's text in another order than it holds.
    std::optional<char32_t> unsafeCodePoint;
};

// The character that starts at `at`, which lies inside the text.
LineCharacter lineCharacterAt(std::string_view text, std::size_t at);

// Whether the text holds no character that cannot stand raw in a line (no control, no line or paragraph
// separator, no bidirectional formatting character), so that it prints as it is.
bool printsAsItIs(std::string_view text);

} // namespace foundation
