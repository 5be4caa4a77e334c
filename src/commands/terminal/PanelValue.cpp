/*
 * fill escapes the text once and then substitutes it for every "[val]"; a script with no "[val]"
 * comes back unchanged.
 */
#include "commands/terminal/PanelValue.h"

#include "common/AnsiText.h"
#include "common/ScriptEscape.h"

namespace panel_value {

std::string fill(std::string_view ansiScript, std::string_view ansiText)
{
    return ansi::ReplaceAll(ansiScript, "[val]", script_escape::ansiForAnyLiteral(ansiText));
}

}  // namespace panel_value
