#pragma once
// The page's names for the keys it can bind, and the window actions behind them.

#include <QKeySequence>
#include <string>
#include <vector>

namespace hotkeys {

// All 51 names, in the order in which "设置热键" reads them.
const std::vector<std::string>& allNames();

// One window action: its hotkey name, its action name and its shortcut.
struct ActionKey {
    std::string hotkeyName;  // e.g. "K_F1"
    const char* actionName;  // e.g. "Action1"
    QKeySequence shortcut;
};

// The 46 window actions (every name but the arrows and the keypad plus, which
// the text box handles itself).
const std::vector<ActionKey>& actionKeys();

// Names the text box's own key-down handler serves: Left, Up, Right, Down, keypad plus.
const std::vector<std::string>& textBoxNames();

// A script counts as set when something is left after cutting blanks and
// control characters (codes up to 32) from both ends.
bool isBound(const std::string& ansiScript);

}  // namespace hotkeys
