#include "commands/terminal/HotkeyNames.h"

namespace hotkeys {

const std::vector<std::string>& allNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"K_ESC", "K_HOME", "K_CTRL_HOME", "K_37", "K_38", "K_39", "K_40",
                                         "K_187", "K_107"};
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

const std::vector<ActionKey>& actionKeys()
{
    static const std::vector<ActionKey> keys = [] {
        static const char* const numbered[] = {
            "Action1",  "Action2",  "Action3",  "Action4",  "Action5",  "Action6",  "Action7",  "Action8",
            "Action9",  "Action10", "Action11", "Action12", "Action13", "Action14", "Action15", "Action16",
            "Action17", "Action18", "Action19", "Action20", "Action21", "Action22", "Action23", "Action24",
            "Action25", "Action26", "Action27", "Action28", "Action29", "Action30", "Action31", "Action32",
            "Action33", "Action34", "Action35", "Action36", "Action37", "Action38", "Action39", "Action40",
            "Action41", "Action42"};
        std::vector<ActionKey> list;
        int next = 0;
        for (int f = 0; f < 12; ++f)
            list.push_back({"K_F" + std::to_string(f + 1), numbered[next++], QKeySequence(Qt::Key(Qt::Key_F1 + f))});
        list.push_back({"K_INS", numbered[next++], QKeySequence(Qt::Key_Insert)});
        list.push_back({"K_DEL", numbered[next++], QKeySequence(Qt::Key_Delete)});
        list.push_back({"K_CTRL_DEL", numbered[next++], QKeySequence(Qt::CTRL | Qt::Key_Delete)});
        list.push_back({"K_CTRL_INS", numbered[next++], QKeySequence(Qt::CTRL | Qt::Key_Insert)});
        for (int letter = 0; letter < 26; ++letter)
            list.push_back({std::string("K_CTRL_") + char('A' + letter), numbered[next++],
                            QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + letter))});
        list.push_back({"K_ESC", "ESC", QKeySequence(Qt::Key_Escape)});
        list.push_back({"K_HOME", "HOME", QKeySequence(Qt::Key_Home)});
        list.push_back({"K_CTRL_HOME", "CTRLHOME", QKeySequence(Qt::CTRL | Qt::Key_Home)});
        // Virtual key 187 is the equals-and-plus key of the main keyboard, unshifted.
        list.push_back({"K_187", "k187", QKeySequence(Qt::Key_Equal)});
        return list;
    }();
    return keys;
}

const std::vector<std::string>& textBoxNames()
{
    static const std::vector<std::string> names = {"K_37", "K_38", "K_39", "K_40", "K_107"};
    return names;
}

bool isBound(const std::string& ansiScript)
{
    for (unsigned char c : ansiScript)
        if (c > 32)
            return true;
    return false;
}

}  // namespace hotkeys
