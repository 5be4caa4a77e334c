#pragma once
// Page scripts the terminal commands bind: to hotkeys (by hotkey name, e.g.
// "K_F1"), to Enter and to text changes of the input panel, the scale's
// callback and the download progress function. Code-page texts, kept for the
// life of the process and never saved.

#include <map>
#include <string>

struct TerminalState {
    std::map<std::string, std::string> HotkeyScripts;
    std::string PanelEnterScript;
    std::string PanelChangeScript;
    std::string ScaleReadTemplate;
    std::string DownloadProgressFunction;
};
