#pragma once
// The page's scripts behind the input panel and the hotkeys, run with the
// panel's text in place of "[val]". The main window's widgets only report what
// the cashier did; which script that runs, if any, is decided here.

#include <QString>
#include <functional>
#include <string>

class ScriptBridge;
struct TerminalState;

class KeyScripts {
public:
    // `panelText` gives the input panel's text as it is when a script runs.
    KeyScripts(TerminalState& state, ScriptBridge& bridge, std::function<QString()> panelText);

    // A hotkey takes its key only while its script is not blank.
    bool isHotkeyBound(const std::string& hotkeyName) const;
    void runHotkey(const std::string& hotkeyName);
    // The text box's own keys (the arrows, keypad plus): true when a bound script took the key.
    bool runTextBoxKey(const std::string& hotkeyName);
    void runEnterScript();
    void runChangeScript();

private:
    void runWithPanelText(const std::string& ansiScript);

    TerminalState& state_;
    ScriptBridge& bridge_;
    std::function<QString()> panelText_;
};
