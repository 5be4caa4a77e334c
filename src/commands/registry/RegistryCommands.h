#pragma once
// "reg_Write", "reg_Read", "reg_Del" and "reg_DelKey": string values in the
// machine-wide registry. Each always answers: "1" done, empty when the key
// cannot be opened (or the till may not change the registry), "-1" when the
// change itself fails; "reg_Read" answers the value or empty, and needs only
// the right to read the store.

#include "bridge/ConsoleMessage.h"
#include "commands/CommandFamily.h"

#include <functional>
#include <memory>
#include <string>

class RegistryStore;
class ScriptBridge;

class RegistryCommands : public CommandFamily {
public:
    // `storePath`: the registry file (see RegistryStore).
    RegistryCommands(ScriptBridge& bridge, std::string storePath);

    void registerConsoleCommands(ConsoleChannel& console) override;

    void write(const ConsoleMessage& message);        // "reg_Write"
    void read(const ConsoleMessage& message);         // "reg_Read"
    void deleteValue(const ConsoleMessage& message);  // "reg_Del"
    void deleteKey(const ConsoleMessage& message);    // "reg_DelKey"

    // The operations behind the commands; each returns the answer text.
    std::string registryWriteString(const std::string& key, const std::string& name, const std::string& value);
    std::string registryReadString(const std::string& key, const std::string& name);
    std::string registryDeleteValue(const std::string& key, const std::string& name);
    std::string registryDeleteKey(const std::string& key, const std::string& subKey);

private:
    // `store` when it holds `key`, else nothing.
    static std::unique_ptr<RegistryStore> openWithKey(std::unique_ptr<RegistryStore> store, const std::string& key);
    // Opens the store for writing and makes `change` in `key`: "1" when done, empty
    // when the key cannot be opened, "-1" when the change fails.
    std::string changeKey(const std::string& key, const std::function<void(RegistryStore&)>& change);

    ScriptBridge& bridge_;
    std::string storePath_;
};
