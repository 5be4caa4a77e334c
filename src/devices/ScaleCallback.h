#pragma once
// The page script for one block of bytes from the scale.

#include <string>
#include <string_view>

namespace scale_callback {

// The block's text made safe inside a quoted script string: backslash and both
// quotes escaped, so the script gets the same text and the device cannot end
// the literal. Line breaks stay (script() turns them into codes).
std::string escapeQuotes(std::string_view ansiBlock);

// `ansiTemplate` with every "[val]" replaced by the escaped block, then every CR
// of the whole script written as "#13" and every LF as "#10", so the script
// stays on one line and a quoted line break reaches the page as those codes.
std::string script(std::string_view ansiTemplate, std::string_view ansiBlock);

}  // namespace scale_callback
