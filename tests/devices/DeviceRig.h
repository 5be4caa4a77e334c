#pragma once
// The terminal dispatch with the device commands behind it, wired as the host
// wires them, over the script target a test chooses and recording dialogs.

#include "bridge/ScriptBridge.h"
#include "commands/CommandObject.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/terminal/TerminalState.h"
#include "devices/DeviceCommands.h"
#include "doubles/InertTerminalWindow.h"
#include "doubles/RecordingDialogs.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

class DeviceRig {
public:
    explicit DeviceRig(ScriptTarget& target, PriceDisplay::DriverLink driver = {})
        : bridge(target), devices(bridge, dialogs, programFolder(), std::move(driver))
    {
        devices.fillHandOffs(terminal.handOffs());
    }

    // One terminal command object; a member that is no text ends it, as at the channel.
    void run(const nlohmann::ordered_json& object)
    {
        try {
            terminal.executeTerminalCommand(object);
        } catch (const CommandReadError&) {
        }
    }

    std::string programFolder() const { return programDir.path().toStdString() + "/"; }

    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    ScriptBridge bridge;
    TerminalState state;
    SettingsFile mainSettings{programFolder() + "pos.ini"};
    SettingsFile tempSettings{tempDir.path().toStdString() + "/qv.ini"};
    InertTerminalWindow window;
    RecordingDialogs dialogs;
    TerminalCommands terminal{bridge, state, mainSettings, tempSettings, window, programFolder()};
    DeviceCommands devices;
};
