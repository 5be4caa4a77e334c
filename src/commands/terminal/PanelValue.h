#pragma once
// Puts the input panel's text into a page script. Cashiers type and scanners
// read anything into the box, so the text is escaped for a script string
// literal (backslash, both quotes, CR, LF) before it replaces "[val]": a script
// that quotes "[val]" gets exactly the text, and the text cannot end the literal.

#include <string>
#include <string_view>

namespace panel_value {

std::string escapeForLiteral(std::string_view ansiText);

// `ansiScript` with every "[val]" replaced by the escaped `ansiText`.
std::string fill(std::string_view ansiScript, std::string_view ansiText);

}  // namespace panel_value
