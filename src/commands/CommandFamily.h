#pragma once
// A command family: the commands of one subsystem and what they take part in.
// The host builds every family from one list (CommandFamilies) and calls these
// hooks; a family overrides the ones it needs.

class ConsoleChannel;
struct TerminalHandOffs;

class CommandFamily {
public:
    virtual ~CommandFamily() = default;

    // Console commands, by their names in the console channel's table.
    virtual void registerConsoleCommands(ConsoleChannel&) {}
    // Terminal commands whose dispatch hands them on to another family.
    virtual void fillHandOffs(TerminalHandOffs&) {}
    // Once the settings files are open, before the page loads.
    virtual void startUp() {}
    // The close sequence is about to end the host.
    virtual void closing() {}
    // The close sequence is about to terminate every process of the host's
    // executable, this one included: no destructor will run.
    virtual void endingEveryProcess() {}
};
