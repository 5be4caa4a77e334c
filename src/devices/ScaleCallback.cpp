#include "devices/ScaleCallback.h"

#include "common/AnsiText.h"
#include "common/ScriptEscape.h"

namespace scale_callback {

namespace {

std::string withLineBreakCodes(std::string_view ansiText)
{
    return ansi::ReplaceAll(ansi::ReplaceAll(ansiText, "\r", "#13"), "\n", "#10");
}

}  // namespace

// The block's line breaks become codes before it is escaped, as the template's
// do after: escaped, they would reach the page as line breaks instead.
std::string script(std::string_view ansiTemplate, std::string_view ansiBlock)
{
    const std::string block = script_escape::ansiForAnyLiteral(withLineBreakCodes(ansiBlock));
    return withLineBreakCodes(ansi::ReplaceAll(ansiTemplate, "[val]", block));
}

}  // namespace scale_callback
