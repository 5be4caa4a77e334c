#pragma once
// The till's peripherals as terminal commands: the customer price display and
// the scale on serial lines, and the cash drawer on the receipt printer.
// Connect failures are told in a box captioned by the command; everything else
// a device does wrong is silent, as the page expects. Blocks from the scale go
// to the page through the template the page registered ("读电子秤").

#include "commands/CommandFamily.h"
#include "devices/PriceDisplay.h"

#include <QByteArray>
#include <memory>
#include <string>

namespace serial {
class SerialLine;
}

class CommandObject;
class Dialogs;
class ScriptBridge;

class DeviceCommands : public CommandFamily {
public:
    // `ansiProgramFolder` (code page, trailing separator) is where the display
    // driver's file would lie; `driver` takes the driver text (empty: the real driver window).
    DeviceCommands(ScriptBridge& bridge, Dialogs& dialogs, std::string ansiProgramFolder,
                   PriceDisplay::DriverLink driver = {});
    ~DeviceCommands() override;

    void fillHandOffs(TerminalHandOffs& handOffs) override;

    void connectPriceDisplay(const CommandObject& command);
    void writePriceDisplay(const CommandObject& command);
    void disconnectPriceDisplay();
    void connectScale(const CommandObject& command);
    void disconnectScale();
    void writeScale(const std::string& ansiBytes);
    // Rider "写电子秤" of any terminal command.
    void writeScaleRider(const CommandObject& command);
    // "读电子秤": the template each later block runs in; it outlives a reconnect.
    void setScaleTemplate(const std::string& ansiTemplate);
    void openCashDrawer();

    // A block the scale sent, as the serial line hands it over on the main thread.
    void onScaleData(const QByteArray& block);

private:
    void connectLine(serial::SerialLine& line, const CommandObject& command, int defaultBaudRate,
                     const char* utf8Caption);

    ScriptBridge& bridge_;
    Dialogs& dialogs_;
    std::string scaleTemplate_;
    std::unique_ptr<serial::SerialLine> displayLine_;
    std::unique_ptr<serial::SerialLine> scaleLine_;
    PriceDisplay display_;
};
