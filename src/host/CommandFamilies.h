#pragma once
// Every command family of the host, built from one list (CommandFamilies.cpp).
// Adding a family is one line there and a folder of its own.

#include "commands/CommandFamily.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

struct CommandContext;
class ConsoleChannel;
class TerminalCommands;

class CommandFamilies {
public:
    explicit CommandFamilies(const CommandContext& context);
    ~CommandFamilies();

    void registerConsoleCommands(ConsoleChannel& console);
    void startUp();
    void closing();
    void endingEveryProcess();

    // The JSON command channel's entry: the terminal dispatch. Throws when a
    // member is no text; what ran before keeps its effect.
    void executeTerminalCommand(const nlohmann::ordered_json& object);

private:
    std::vector<std::unique_ptr<CommandFamily>> families_;
    TerminalCommands* terminal_ = nullptr;
};
