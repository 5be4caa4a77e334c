/*
 * Builds the list once, on the first call, and returns that same vector afterwards. Its order
 * fixes the index order the window actions keep: F1 to F12, the Insert and Delete keys, Ctrl+A to
 * Ctrl+Z, then Escape, Home and equals.
 */
#include "host/HotkeyShortcuts.h"

namespace hotkey_shortcuts {

const std::vector<Shortcut>& all()
{
    static const std::vector<Shortcut> shortcuts = [] {
        std::vector<Shortcut> list;
        // f from 0 to 11 gives the names K_F1 to K_F12 and the keys F1 to F12, relying on Qt's
        // function key codes being consecutive.
        for (int f = 0; f < 12; ++f)
            list.push_back({"K_F" + std::to_string(f + 1), QKeySequence(Qt::Key(Qt::Key_F1 + f))});
        list.push_back({"K_INS", QKeySequence(Qt::Key_Insert)});
        list.push_back({"K_DEL", QKeySequence(Qt::Key_Delete)});
        list.push_back({"K_CTRL_DEL", QKeySequence(Qt::CTRL | Qt::Key_Delete)});
        list.push_back({"K_CTRL_INS", QKeySequence(Qt::CTRL | Qt::Key_Insert)});
        for (int letter = 0; letter < 26; ++letter)
            list.push_back(
                {std::string("K_CTRL_") + char('A' + letter), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + letter))});
        list.push_back({"K_ESC", QKeySequence(Qt::Key_Escape)});
        list.push_back({"K_HOME", QKeySequence(Qt::Key_Home)});
        list.push_back({"K_CTRL_HOME", QKeySequence(Qt::CTRL | Qt::Key_Home)});
        // Virtual key 187 is the equals-and-plus key of the main keyboard, unshifted.
        list.push_back({"K_187", QKeySequence(Qt::Key_Equal)});
        return list;
    }();
    return shortcuts;
}

}  // namespace hotkey_shortcuts
