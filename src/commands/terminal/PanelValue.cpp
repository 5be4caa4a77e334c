#include "commands/terminal/PanelValue.h"

#include "common/AnsiText.h"

namespace panel_value {

std::string escapeForLiteral(std::string_view ansiText)
{
    return ansi::ReplaceAll(ansi::EscapeForScript(ansiText), "'", "\\'");
}

std::string fill(std::string_view ansiScript, std::string_view ansiText)
{
    return ansi::ReplaceAll(ansiScript, "[val]", escapeForLiteral(ansiText));
}

}  // namespace panel_value
