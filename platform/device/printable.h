// Makes outside text safe for one transcript or error line, so that no input can forge a line of its own or
// drive the terminal. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace device {

// The text with its C0 controls, DEL and C1 controls (U+0080 to U+009F) escaped as in JSON: \n, \r, \t, \b,
// \f, else \u00XX. Everything else stays as it is, backslashes and valid UTF-8 included; a stray byte from
// 0x80 to 0x9F, which an 8-bit terminal takes as a C1 control, is escaped as that control.
std::string printable(std::string_view text);

} // namespace device
