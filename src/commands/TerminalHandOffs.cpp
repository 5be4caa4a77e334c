/*
 * Keeps the table of terminal commands and riders that families hand on, with names stored in the
 * code page. Every add checks the name against both the commands and the riders and throws on a
 * clash. Lookups scan in insertion order, and the name lists convert back to UTF-8.
 */
#include "commands/TerminalHandOffs.h"

#include "common/Codec.h"

#include <stdexcept>

void TerminalHandOffs::addCommand(Stage stage, const std::string& utf8Name, Command command)
{
    // A plain command is wrapped to report empty text, so every entry runs the same way. It gets
    // no end-callback key and no window check.
    ReportingCommand run = [command = std::move(command)](const CommandObject& object) {
        command(object);
        return std::string();
    };
    refuseTaken(codec::utf8ToAnsi(utf8Name));
    entries_.push_back({stage, codec::utf8ToAnsi(utf8Name), std::move(run), {}, {}});
}

void TerminalHandOffs::addReportingCommand(const std::string& utf8Name, const std::string& utf8EndCallbackKey,
                                           ReportingCommand command, OpensWindows opensWindows)
{
    refuseTaken(codec::utf8ToAnsi(utf8Name));
    // Reporting commands always belong to the device stage.
    entries_.push_back(
        {Stage::device, codec::utf8ToAnsi(utf8Name), std::move(command), utf8EndCallbackKey, std::move(opensWindows)});
}

void TerminalHandOffs::addRider(const std::string& utf8Key, Command rider)
{
    refuseTaken(codec::utf8ToAnsi(utf8Key));
    riders_.push_back({codec::utf8ToAnsi(utf8Key), std::move(rider)});
}

// Two families behind one name would leave the command to whichever was
// built first: refused when the host is built and tested.
void TerminalHandOffs::refuseTaken(const std::string& ansiName) const
{
    for (const Entry& entry : entries_)
        if (entry.ansiName == ansiName)
            throw std::invalid_argument("terminal command " + codec::ansiToUtf8(ansiName) + " handed on twice");
    for (const Rider& rider : riders_)
        if (rider.ansiKey == ansiName)
            throw std::invalid_argument("terminal rider " + codec::ansiToUtf8(ansiName) + " handed on twice");
}

const TerminalHandOffs::Entry* TerminalHandOffs::find(Stage stage, const std::string& ansiName) const
{
    // Names are unique across stages, so the stage only makes a command unfound when it is asked
    // for under another stage.
    for (const Entry& entry : entries_)
        if (entry.stage == stage && entry.ansiName == ansiName)
            return &entry;
    return nullptr;
}

std::vector<std::string> TerminalHandOffs::commandNames() const
{
    std::vector<std::string> names;
    for (const Entry& entry : entries_)
        names.push_back(codec::ansiToUtf8(entry.ansiName));
    return names;
}

std::vector<std::string> TerminalHandOffs::riderKeys() const
{
    std::vector<std::string> keys;
    for (const Rider& rider : riders_)
        keys.push_back(codec::ansiToUtf8(rider.ansiKey));
    return keys;
}
