#include "host/CommandFamilies.h"

#include "commands/CommandContext.h"
#include "commands/files/FileCommands.h"
#include "commands/system/ProcessCommands.h"
#include "commands/system/RegistryCommands.h"
#include "commands/system/WindowCommands.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/windows/ForeignWindowCommands.h"
#include "common/Codec.h"
#include "db/DatabaseCommands.h"
#include "devices/DeviceCommands.h"
#include "host/ServiceEndpoints.h"
#include "mqtt/MqttCommands.h"
#include "printing/PrintCommands.h"
#include "settings/SettingsFile.h"
#include "transfers/TransferCommands.h"

namespace {

// A key that is missing or no positive number keeps the default.
std::chrono::seconds secondsSetting(const SettingsFile& settings, const std::string& ansiKey,
                                    std::chrono::seconds fallback)
{
    const int seconds = settings.ReadInteger(ANSI("系统设置"), ansiKey, 0);
    return seconds > 0 ? std::chrono::seconds(seconds) : fallback;
}

TransferLimits transferLimits(const SettingsFile& settings)
{
    TransferLimits limits;
    limits.forward = secondsSetting(settings, ANSI("中转超时"), limits.forward);
    limits.downloadSilence = secondsSetting(settings, ANSI("下载超时"), limits.downloadSilence);
    return limits;
}

}  // namespace

CommandFamilies::CommandFamilies(const CommandContext& c)
{
    auto terminal = std::make_unique<TerminalCommands>(c.bridge, c.terminalState, c.mainSettings, c.tempSettings,
                                                       c.terminalWindow, c.programFolder);
    terminal_ = terminal.get();
    families_.push_back(std::move(terminal));
    families_.push_back(std::make_unique<WindowCommands>(c.windowReports, c.window));
    families_.push_back(std::make_unique<ProcessCommands>(c.bridge, c.dialogs, c.programFolder, c.quitApplication));
    families_.push_back(std::make_unique<RegistryCommands>(c.bridge, c.registryStorePath));
    families_.push_back(std::make_unique<FileCommands>(c.bridge));
    const ServiceEndpoints service(c.mainSettings);
    families_.push_back(std::make_unique<PrintCommands>(
        c.dialogs, c.window, c.programFolder, PrintCommands::TemplateUpdate(), PrintCommands::PrintDialog(),
        MarketSettings{codec::ansiToUtf16(service.templateMarket()), service.marketSigningText(), service.templateUpload()}));
    families_.push_back(std::make_unique<MqttCommands>(c.bridge));
    families_.push_back(std::make_unique<DatabaseCommands>(c.bridge));
    families_.push_back(std::make_unique<DeviceCommands>(c.bridge, c.dialogs, c.programFolder));
    families_.push_back(std::make_unique<TransferCommands>(c.bridge, c.dialogs, c.window, &c.browserDownloads,
                                                           service.serviceApi(), transferLimits(c.mainSettings)));
    families_.push_back(std::make_unique<ForeignWindowCommands>(c.bridge, c.nativeWindows, c.programFolder));

    for (auto& family : families_)
        family->fillHandOffs(terminal_->handOffs());
}

CommandFamilies::~CommandFamilies() = default;

void CommandFamilies::registerConsoleCommands(ConsoleChannel& console)
{
    for (auto& family : families_)
        family->registerConsoleCommands(console);
}

void CommandFamilies::executeTerminalCommand(const nlohmann::ordered_json& object)
{
    terminal_->ExecuteTerminalCommand(object);
}

void CommandFamilies::startUp()
{
    for (auto& family : families_)
        family->startUp();
}

void CommandFamilies::closing()
{
    for (auto& family : families_)
        family->closing();
}

void CommandFamilies::endingEveryProcess()
{
    for (auto& family : families_)
        family->endingEveryProcess();
}
