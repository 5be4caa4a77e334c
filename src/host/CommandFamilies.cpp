/*
 * Builds the terminal dispatch first, then every family the generated entry list yields, and keeps
 * them in that order in one owning vector. Each family then adds its terminal hand-offs, and these
 * are checked against what the entries declare. Start-up, closing and ending every process go to
 * every family in construction order. Console registration declares all entries' commands before
 * any family sets a handler. The static queries read only the entry list and never build a family.
 */
#include "host/CommandFamilies.h"

#include "bridge/ConsoleChannel.h"
#include "commands/CommandContext.h"
#include "commands/terminal/TerminalCommands.h"
#include "host/CommandFamilyList.h"

#include <set>
#include <stdexcept>

namespace {

// The union of the terminal command names and rider keys that all entries declare. Because it is a
// set, a name declared twice, or once as a command and once as a key, counts once.
std::set<std::string> declaredHandOffs()
{
    std::set<std::string> names;
    for (const FamilyEntry* entry : commandFamilyEntries()) {
        names.insert(entry->terminalCommands.begin(), entry->terminalCommands.end());
        names.insert(entry->terminalRiderKeys.begin(), entry->terminalRiderKeys.end());
    }
    return names;
}

// The page guide is checked against the entries: a hand-off a family adds
// without declaring it would go unchecked, one declared and never added would
// be a command the guide promises and no family carries out.
void checkHandOffsDeclared(const TerminalHandOffs& handOffs)
{
    std::set<std::string> added;
    for (const std::string& name : handOffs.commandNames())
        added.insert(name);
    for (const std::string& key : handOffs.riderKeys())
        added.insert(key);
    // Both sides are sets, so order and repetition of names do not matter, only which names
    // appear.
    if (added != declaredHandOffs())
        throw std::logic_error("the terminal hand-offs the families add differ from those their entries declare");
}

}  // namespace

CommandFamilies::CommandFamilies(const CommandContext& c)
{
    auto terminal = std::make_unique<TerminalCommands>(c.bridge, c.terminalState, c.mainSettings, c.tempSettings,
                                                       c.terminalWindow, c.programFolder);
    // The raw pointer stays valid because families_ owns the object and keeps it until
    // destruction.
    terminal_ = terminal.get();
    families_.push_back(std::move(terminal));
    for (const FamilyEntry* entry : commandFamilyEntries())
        for (auto& family : entry->build(c))
            families_.push_back(std::move(family));

    // This runs only after every family is built and before the check, so the check sees every
    // hand-off any family adds, the terminal dispatch's own included.
    for (auto& family : families_)
        family->fillHandOffs(terminal_->handOffs());
    checkHandOffsDeclared(terminal_->handOffs());
}

CommandFamilies::~CommandFamilies() = default;

void CommandFamilies::declareConsoleCommands(ConsoleChannel& console)
{
    for (const FamilyEntry* entry : commandFamilyEntries())
        for (const ConsoleCommandRank& command : entry->consoleCommands)
            console.declare(command.rank, command.utf8Name);
}

std::vector<std::string> CommandFamilies::terminalCommandNames()
{
    std::vector<std::string> names = TerminalCommands::commandNames();
    for (const FamilyEntry* entry : commandFamilyEntries())
        names.insert(names.end(), entry->terminalCommands.begin(), entry->terminalCommands.end());
    return names;
}

std::vector<std::string> CommandFamilies::terminalRiderKeys()
{
    std::vector<std::string> keys = TerminalCommands::riderKeys();
    for (const FamilyEntry* entry : commandFamilyEntries())
        keys.insert(keys.end(), entry->terminalRiderKeys.begin(), entry->terminalRiderKeys.end());
    return keys;
}

void CommandFamilies::registerConsoleCommands(ConsoleChannel& console)
{
    declareConsoleCommands(console);
    for (auto& family : families_)
        family->registerConsoleCommands(console);
}

void CommandFamilies::executeTerminalCommand(const nlohmann::ordered_json& object)
{
    terminal_->executeTerminalCommand(object);
}

void CommandFamilies::startUp()
{
    for (auto& family : families_)
        family->startUp();
}

void CommandFamilies::closing()
{
    for (auto& family : families_)
        family->closing();
}

void CommandFamilies::endingEveryProcess()
{
    for (auto& family : families_)
        family->endingEveryProcess();
}
