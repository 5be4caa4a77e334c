#pragma once
// The keys behind the page's hotkey names: each is one action of the main window.

#include <QKeySequence>
#include <string>
#include <vector>

namespace hotkey_shortcuts {

struct Shortcut {
    std::string hotkeyName;  // e.g. "K_F1"
    QKeySequence keys;
};

// The 46 window actions: every hotkey name but the arrows and the keypad plus,
// which the text box takes itself.
const std::vector<Shortcut>& all();

}  // namespace hotkey_shortcuts
