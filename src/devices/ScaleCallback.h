#pragma once
// The page script for one block of bytes from the scale.

#include <string>
#include <string_view>

namespace scale_callback {

// `ansiTemplate` with every "[val]" replaced by the block, then every CR of the
// whole script written as "#13" and every LF as "#10", so the script stays on
// one line and a quoted line break reaches the page as those codes. The block
// is escaped for any script literal (common/ScriptEscape.h), so the script gets
// the same text and the device cannot end the literal.
std::string script(std::string_view ansiTemplate, std::string_view ansiBlock);

}  // namespace scale_callback
