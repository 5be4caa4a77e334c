#pragma once
// A command family: the commands of one subsystem and what they take part in.
// The host builds every family from its entry (commands/FamilyEntry.h) and
// calls these hooks; a family overrides the ones it needs.

class ConsoleChannel;
class TerminalHandOffs;

class CommandFamily {
public:
    virtual ~CommandFamily() = default;

    // Handlers for the console commands its entry declares, by name.
    virtual void registerConsoleCommands(ConsoleChannel&) {}
    // Adds the terminal commands and riders the dispatch hands this family.
    virtual void fillHandOffs(TerminalHandOffs&) {}
    // Once the settings files are open, before the page loads.
    virtual void startUp() {}
    // The close sequence is about to end the host.
    virtual void closing() {}
    // The close sequence is about to terminate every process of the host's
    // executable, this one included: no destructor will run.
    virtual void endingEveryProcess() {}
};
