#pragma once
// Puts the input panel's text into a page script. Cashiers type and scanners
// read anything into the box, so the text is escaped for any script literal
// (common/ScriptEscape.h) before it replaces "[val]": a script that quotes
// "[val]" gets exactly the text, and the text cannot end the literal.

#include <string>
#include <string_view>

namespace panel_value {

// `ansiScript` with every "[val]" replaced by the escaped `ansiText`.
std::string fill(std::string_view ansiScript, std::string_view ansiText);

}  // namespace panel_value
