#pragma once
// Page scripts the terminal commands bind: to hotkeys (by hotkey name, e.g.
// "K_F1") and to Enter and text changes of the input panel. Code-page texts,
// kept for the life of the process and never saved.

#include <map>
#include <string>

struct TerminalState {
    std::map<std::string, std::string> hotkeyScripts;
    std::string panelEnterScript;
    std::string panelChangeScript;
};
