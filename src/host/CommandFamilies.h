#pragma once
// Every command family of the host: the terminal dispatch, which the JSON
// channels hand their commands to, and every family of the generated list
// (host/CommandFamilyList.h). Adding a family is a folder of its own whose
// till_layer() call says FAMILY.

#include "commands/CommandFamily.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

struct CommandContext;
class ConsoleChannel;
class TerminalCommands;

class CommandFamilies {
public:
    explicit CommandFamilies(const CommandContext& context);
    ~CommandFamilies();

    // Declares every family's console commands, then sets their handlers.
    void registerConsoleCommands(ConsoleChannel& console);
    void startUp();
    void closing();
    void endingEveryProcess();

    // The JSON command channel's entry: the terminal dispatch. Throws when a
    // member is no text; what ran before keeps its effect.
    void executeTerminalCommand(const nlohmann::ordered_json& object);

    // What the families' entries declare, without building them: the console
    // commands with their ranks, and the terminal commands and rider keys, the
    // terminal dispatch's own first (UTF-8).
    static void declareConsoleCommands(ConsoleChannel& console);
    static std::vector<std::string> terminalCommandNames();
    static std::vector<std::string> terminalRiderKeys();

private:
    std::vector<std::unique_ptr<CommandFamily>> families_;
    TerminalCommands* terminal_ = nullptr;
};
