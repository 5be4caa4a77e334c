/*
 * Finds the page's scripts in TerminalState and runs them through the bridge, with the panel text
 * in place of "[val]". That text is fetched only when a script runs, then converted to the code
 * page and escaped.
 */
#include "commands/terminal/KeyScripts.h"

#include "bridge/ScriptBridge.h"
#include "commands/terminal/HotkeyNames.h"
#include "commands/terminal/PanelValue.h"
#include "commands/terminal/TerminalState.h"
#include "common/Codec.h"

KeyScripts::KeyScripts(TerminalState& state, ScriptBridge& bridge, std::function<QString()> panelText)
    : state_(state), bridge_(bridge), panelText_(std::move(panelText))
{
}

bool KeyScripts::isHotkeyBound(const std::string& hotkeyName) const
{
    const auto slot = state_.hotkeyScripts.find(hotkeyName);
    return slot != state_.hotkeyScripts.end() && hotkeys::isBound(slot->second);
}

void KeyScripts::runHotkey(const std::string& hotkeyName)
{
    const auto slot = state_.hotkeyScripts.find(hotkeyName);
    if (slot != state_.hotkeyScripts.end() && !slot->second.empty())
        runWithPanelText(slot->second);
}

// A blank script (see hotkeys::isBound) leaves the key to the text box.
bool KeyScripts::runTextBoxKey(const std::string& hotkeyName)
{
    if (!isHotkeyBound(hotkeyName))
        return false;
    // at() cannot throw here, because isHotkeyBound has just found the name.
    runWithPanelText(state_.hotkeyScripts.at(hotkeyName));
    return true;
}

void KeyScripts::runEnterScript()
{
    // An empty Enter or change script runs nothing.
    if (!state_.panelEnterScript.empty())
        runWithPanelText(state_.panelEnterScript);
}

void KeyScripts::runChangeScript()
{
    if (!state_.panelChangeScript.empty())
        runWithPanelText(state_.panelChangeScript);
}

void KeyScripts::runWithPanelText(const std::string& ansiScript)
{
    bridge_.runScript(panel_value::fill(ansiScript, codec::utf16ToAnsi(panelText_())));
}
