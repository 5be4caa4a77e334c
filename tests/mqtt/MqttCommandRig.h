#pragma once
// The page's MQTT commands behind a console channel, wired as the host wires
// them, over a script target that records what the page would be sent.

#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "doubles/RecordingScriptTarget.h"
#include "host/CommandFamilies.h"
#include "mqtt/MqttCommands.h"

#include <QString>

class MqttCommandRig {
public:
    MqttCommandRig()
    {
        CommandFamilies::declareConsoleCommands(console);
        mqtt.registerConsoleCommands(console);
        mqtt.startUp();
    }
    ~MqttCommandRig() { mqtt.closing(); }

    // A console message as the page writes it: key=value lines ended by CR LF.
    void command(const QString& lines) { console.handleConsoleMessage(lines); }

    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    ConsoleChannel console{bridge, "20230605", "/opt/till/tillhost", {}};
    MqttCommands mqtt{bridge};
};
