/*
 * allNames builds its list once, on first use: 9 fixed names, K_F1 to K_F12, four insert and
 * delete names, and K_CTRL_A to K_CTRL_Z, 51 in all. isBound looks for any byte above 32.
 */
#include "commands/terminal/HotkeyNames.h"

namespace hotkeys {

const std::vector<std::string>& allNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"K_ESC", "K_HOME", "K_CTRL_HOME", "K_37", "K_38",
                                         "K_39",  "K_40",   "K_187",       "K_107"};
        for (int f = 1; f <= 12; ++f)
            list.push_back("K_F" + std::to_string(f));
        for (const char* name : {"K_INS", "K_DEL", "K_CTRL_INS", "K_CTRL_DEL"})
            list.push_back(name);
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            list.push_back(std::string("K_CTRL_") + letter);
        return list;
    }();
    return names;
}

bool isBound(const std::string& ansiScript)
{
    // Bytes are read unsigned, so code-page bytes of 128 and up count as content; "" and " \r\n"
    // are unbound.
    for (unsigned char c : ansiScript)
        if (c > 32)
            return true;
    return false;
}

}  // namespace hotkeys
