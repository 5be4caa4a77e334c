#pragma once
// The terminal commands the terminal dispatch hands to the family that owns
// them, and the rider keys it hands on: a table each family adds its own to
// (CommandFamily::fillHandOffs), so the dispatch names none of them.

#include <functional>
#include <string>
#include <vector>

class CommandObject;

class TerminalHandOffs {
public:
    // Where the dispatch hands a command on; it ends there either way. The
    // window stage comes before the panel riders, the device stage after them.
    enum class Stage { window, device };
    using Command = std::function<void(const CommandObject& object)>;
    // What replaces "[val]" of the end callback the command carries.
    using ReportingCommand = std::function<std::string(const CommandObject& object)>;
    // True for a command that opens windows the cashier closes: sent from a
    // script dialog, it runs once the dialog has returned.
    using OpensWindows = std::function<bool(const CommandObject& object)>;

    struct Entry {
        Stage stage;
        std::string ansiName;
        ReportingCommand run;
        std::string utf8EndCallbackKey;  // empty: the command has no end callback
        OpensWindows opensWindows;       // empty: it never does
    };

    // Each throws std::invalid_argument for a name or key handed on before.
    void addCommand(Stage stage, const std::string& utf8Name, Command command);
    // At the device stage; `utf8EndCallbackKey` names the member holding the end callback.
    void addReportingCommand(const std::string& utf8Name, const std::string& utf8EndCallbackKey,
                             ReportingCommand command, OpensWindows opensWindows);
    // Runs for every command that reaches the trailing group, in the order
    // added; it reads its own key, and a failure to read it ends the command.
    void addRider(const std::string& utf8Key, Command rider);

    struct Rider {
        std::string ansiKey;
        Command run;
    };

    const Entry* find(Stage stage, const std::string& ansiName) const;
    const std::vector<Rider>& riders() const { return riders_; }

    // As UTF-8, in the order added.
    std::vector<std::string> commandNames() const;
    std::vector<std::string> riderKeys() const;

private:
    void refuseTaken(const std::string& ansiName) const;

    std::vector<Entry> entries_;
    std::vector<Rider> riders_;
};
