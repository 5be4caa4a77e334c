#pragma once
// What the host knows of a command family before it builds it: the console
// commands it answers, each with its rank in the order the console channel
// tries them; the terminal commands and rider keys it hands itself through
// the hand-off table; and how it is built. Each family layer defines one entry
// function, `const FamilyEntry& <name>()`, and names it in its till_layer()
// call (FAMILY <name>): the host builds every family from the generated list
// of entries (host/CommandFamilyList.h) and names none.

#include "commands/CommandFamily.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CommandContext;

using CommandFamilyList = std::vector<std::unique_ptr<CommandFamily>>;

struct ConsoleCommandRank {
    int rank;  // a lower rank is tried first
    std::string utf8Name;
};

struct FamilyEntry {
    std::vector<ConsoleCommandRank> consoleCommands;
    std::vector<std::string> terminalCommands;   // "cmd" values it adds to the hand-off table, UTF-8
    std::vector<std::string> terminalRiderKeys;  // rider keys it adds there, UTF-8
    CommandFamilyList (*build)(const CommandContext& context);
};

// The family's objects as the entry's build returns them.
template <typename... Families> CommandFamilyList familiesOf(std::unique_ptr<Families>... families)
{
    CommandFamilyList built;
    (built.push_back(std::move(families)), ...);
    return built;
}
