// Console messages from the page: conversion, the key reader and the dispatch,
// with the registry and file commands acting inside a temporary folder. Commands
// that start programs or change the current folder are not registered. Only a
// message that begins with a "cmd=" line may run a command, whatever it holds
// further on.

#include "FuzzSupport.h"
#include "bridge/ConsoleChannel.h"
#include "host/CommandFamilies.h"
#include "bridge/ScriptBridge.h"
#include "common/Codec.h"
#include "commands/files/FileCommands.h"
#include "commands/system/ProcessCommands.h"
#include "commands/registry/RegistryCommands.h"
#include "doubles/DiscardingScriptTarget.h"
#include "doubles/RecordingDialogs.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Harness {
    std::string folder = fuzz_support::temporaryFolder("fuzz_console");
    DiscardingScriptTarget target;
    ScriptBridge bridge{target};
    RecordingDialogs dialogs;
    std::unique_ptr<RegistryCommands> registry;
    FileCommands files{bridge};
    std::unique_ptr<ProcessCommands> process;
    ConsoleChannel channel{bridge, "20230605", "/opt/till/tillhost", {"a", "", "", ""}};
    bool ranCommand = false;

    Harness()
    {
        registry = std::make_unique<RegistryCommands>(bridge, folder + "/registry.db");
        CommandFamilies::declareConsoleCommands(channel);
        on("reg_Write", [this](const ConsoleMessage& m) { registry->write(m); });
        on("reg_Read", [this](const ConsoleMessage& m) { registry->read(m); });
        on("reg_Del", [this](const ConsoleMessage& m) { registry->deleteValue(m); });
        on("reg_DelKey", [this](const ConsoleMessage& m) { registry->deleteKey(m); });
        on("读取文件", [this](const ConsoleMessage& m) { insideFolder(m, &FileCommands::readFile); });
        on("写入文件", [this](const ConsoleMessage& m) { insideFolder(m, &FileCommands::writeFile); });
        on("APP_Mutex", [this](const ConsoleMessage& m) { process->mutex(m); });
        on("APP_Terminate", [this](const ConsoleMessage&) { process->terminate(); });
    }

    void on(const char* name, ConsoleChannel::Handler run)
    {
        channel.setHandler(name, [this, run](const ConsoleMessage& m) {
            ranCommand = true;
            run(m);
        });
    }

    // Only plain names, and always inside the temporary folder: a "file=" line
    // put first is the one the command reads.
    void insideFolder(const ConsoleMessage& message, void (FileCommands::*command)(const ConsoleMessage&))
    {
        const std::string name = message.value("file");
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return;
        (files.*command)(ConsoleMessage{"file=" + folder + "/" + name + "\r\n" + message.text});
    }
};

Harness& harness()
{
    static Harness* h = new Harness;  // kept for the whole run
    return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = harness();
    // Named locks live as long as their owner: one owner per message.
    h.process = std::make_unique<ProcessCommands>(h.bridge, h.dialogs, h.folder + "/", [] {});
    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    h.ranCommand = false;
    h.channel.handleConsoleMessage(message);
    if (h.ranCommand && codec::utf16ToAnsi(message).rfind("cmd=", 0) != 0)
        std::abort();
    h.dialogs.messages.clear();
    h.process.reset();
    return 0;
}
