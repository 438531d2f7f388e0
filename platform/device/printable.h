// Makes outside text safe for one transcript or error line, so that no input can forge a line of its own or
// drive the terminal. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace device {

// The text with every character that cannot stand raw in a line (foundation::lineCharacterAt: C0 controls,
// DEL, C1 controls, U+2028, U+2029 and the bidirectional formatting characters) escaped as in JSON: \n, \r,
// \t, \b, \f, else \uXXXX. Everything else stays as it is, backslashes and valid UTF-8 included; a stray byte
// from 0x80 to 0x9F, which an 8-bit terminal takes as a C1 control, is escaped as that control.
std::string printable(std::string_view text);

} // namespace device
