/*
 * Wires the till's device commands to two serial lines, a price display and the cash drawer. A
 * connect closes its line, reads port, baud rate and read interval from the command and opens the
 * line, with a warning and a box when that fails. The scale's line signals each block it receives,
 * and that block becomes a page script once a template is registered. The template lives in this
 * object and survives reconnects.
 */
#include "devices/DeviceCommands.h"

#include "bridge/ScriptBridge.h"
#include "commands/CommandObject.h"
#include "commands/TerminalHandOffs.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "devices/CashDrawer.h"
#include "devices/DisplayDriver.h"
#include "devices/ScaleCallback.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/serial/SerialLine.h"

namespace {

// Defaults when 波特率 or 读超时 does not parse, e.g. a scale connect without a readable 波特率 opens at
// 9600.
constexpr int kDisplayBaudRate = 2400;
constexpr int kScaleBaudRate = 9600;
constexpr int kReadIntervalMs = 100;

// Gives the fallback whenever ansi::parseDecimal rejects the text, so "abc" with 9600 gives 9600.
int decimalOr(const std::string& ansiText, int fallback)
{
    int value = 0;
    return ansi::parseDecimal(ansiText, value) ? value : fallback;
}

// The port as the box and the log name it: the text the page sent, a number
// or a truth value as written in the command, anything else as nothing.
std::string portNameShown(const CommandObject& command)
{
    // The raw member is read so that a port written as a number or truth value still shows: dump()
    // turns 3 into "3" and true into "true".
    const auto member = command.json().find("串口");
    if (member == command.json().end())
        return {};
    if (member->is_string())
        return command.text("串口");
    if (member->is_number() || member->is_boolean())
        return member->dump();
    return {};
}

}  // namespace

// display_ is declared after displayLine_, so that line exists when display_ takes a reference to
// it; an empty driver link falls back to the real driver window.
DeviceCommands::DeviceCommands(ScriptBridge& bridge, Dialogs& dialogs, std::string ansiProgramFolder,
                               PriceDisplay::DriverLink driver)
    : bridge_(bridge),
      dialogs_(dialogs),
      displayLine_(std::make_unique<serial::SerialLine>()),
      scaleLine_(std::make_unique<serial::SerialLine>()),
      display_(*displayLine_, std::move(ansiProgramFolder),
               driver ? std::move(driver) : PriceDisplay::DriverLink(&display_driver::SendToDisplayDriver))
{
    QObject::connect(scaleLine_.get(), &serial::SerialLine::received,
                     [this](const QByteArray& block) { onScaleData(block); });
}

// Defined here, where SerialLine is complete, so the unique_ptr members can delete it.
DeviceCommands::~DeviceCommands() = default;

void DeviceCommands::fillHandOffs(TerminalHandOffs& handOffs)
{
    using Stage = TerminalHandOffs::Stage;
    handOffs.addCommand(Stage::device, "连接价格显示器",
                        [this](const CommandObject& command) { connectPriceDisplay(command); });
    handOffs.addCommand(Stage::device, "写价格显示器",
                        [this](const CommandObject& command) { writePriceDisplay(command); });
    handOffs.addCommand(Stage::device, "断开价格显示器", [this](const CommandObject&) { disconnectPriceDisplay(); });
    handOffs.addCommand(Stage::device, "连接电子秤", [this](const CommandObject& command) { connectScale(command); });
    handOffs.addCommand(Stage::device, "断开电子秤", [this](const CommandObject&) { disconnectScale(); });
    handOffs.addCommand(Stage::device, "开钱箱", [this](const CommandObject&) { openCashDrawer(); });
    handOffs.addRider("写电子秤", [this](const CommandObject& command) { writeScaleRider(command); });
    // An empty 读电子秤 leaves the earlier template in place; only a non-empty one replaces it.
    handOffs.addRider("读电子秤", [this](const CommandObject& command) {
        if (const std::string scaleTemplate = command.text("读电子秤"); !scaleTemplate.empty())
            setScaleTemplate(scaleTemplate);
    });
}

// The scale write catches everything itself, the read of its member included:
// the command goes on.
void DeviceCommands::writeScaleRider(const CommandObject& command)
{
    try {
        if (const std::string bytes = command.text("写电子秤"); !bytes.empty())
            writeScale(bytes);
    } catch (...) {
    }
}

void DeviceCommands::connectPriceDisplay(const CommandObject& command)
{
    connectLine(*displayLine_, command, kDisplayBaudRate, "连接价格显示器");
}

void DeviceCommands::disconnectPriceDisplay() { displayLine_->close(); }

void DeviceCommands::disconnectScale() { scaleLine_->close(); }

void DeviceCommands::connectScale(const CommandObject& command)
{
    connectLine(*scaleLine_, command, kScaleBaudRate, "连接电子秤");
}

// A member that is no text fails the connect like a missing port, with the
// same box: the page is told nothing else.
void DeviceCommands::connectLine(serial::SerialLine& line, const CommandObject& command, int defaultBaudRate,
                                 const char* utf8Caption)
{
    // Closing first means a failed connect leaves the line closed, not still open on its earlier
    // port.
    line.close();
    bool opened = false;
    try {
        serial::LineSettings settings;
        settings.portName = codec::ansiToUtf16(command.text("串口"));
        settings.baudRate = decimalOr(command.text("波特率"), defaultBaudRate);
        settings.readIntervalMs = decimalOr(command.text("读超时"), kReadIntervalMs);
        opened = line.open(settings);
    } catch (const CommandReadError&) {
    }
    if (opened)
        return;
    // Built from the raw member rather than the read text, so the box also names ports that failed
    // to read as text.
    const std::string port = portNameShown(command);
    qCWarning(lcDevice).noquote() << QStringLiteral("%1: serial port %2 could not be opened")
                                         .arg(QString::fromUtf8(utf8Caption), codec::ansiToUtf16(port));
    // The message is assembled in the code page, where port already is, and converted once.
    const std::string text = ANSI("串口") + port + ANSI("连接失败，请确认该串口有效且未被其他程序占用！");
    dialogs_.message(codec::ansiToUtf16(text), QString::fromUtf8(utf8Caption), Dialogs::Icon::Information);
}

void DeviceCommands::writePriceDisplay(const CommandObject& command)
{
    const std::string type = command.text("类型");
    const std::string amount = command.text("金额");
    // The result is dropped: a closed line or a refused frame goes unreported.
    display_.write(type, amount);
}

void DeviceCommands::writeScale(const std::string& ansiBytes)
{
    scaleLine_->write(QByteArray(ansiBytes.data(), static_cast<qsizetype>(ansiBytes.size())));
}

void DeviceCommands::setScaleTemplate(const std::string& ansiTemplate) { scaleTemplate_ = ansiTemplate; }

void DeviceCommands::openCashDrawer()
{
    // Failure is only logged; the page hears nothing.
    if (!OpenCashDrawer())
        qCWarning(lcDevice) << "the cash drawer could not be opened: no default printer, or its job failed";
}

// A block that arrives before the page registered a template is lost, as the page expects.
void DeviceCommands::onScaleData(const QByteArray& block)
{
    if (scaleTemplate_.empty())
        return;
    // Each received block becomes its own script, so a reading split across two blocks reaches the
    // page as two calls.
    bridge_.runScript(scale_callback::script(scaleTemplate_, std::string_view(block.constData(), block.size())));
}
