/*
 * Builds the transfer command family with two timeouts taken from the "系统设置" section of the main
 * settings. Each timeout falls back to the default in TransferLimits when its key is missing or
 * not positive. The family's factory hands the command object the service API as its first relay
 * target.
 */
#include "commands/CommandContext.h"
#include "commands/FamilyEntry.h"
#include "common/Codec.h"
#include "settings/ServiceEndpoints.h"
#include "settings/SettingsFile.h"
#include "transfers/TransferCommands.h"

namespace {

// A key that is missing or no positive number keeps the default.
std::chrono::seconds secondsSetting(const SettingsFile& settings, const std::string& ansiKey,
                                    std::chrono::seconds fallback)
{
    // A missing key reads as 0, so it takes the same path as an explicit 0 or a negative value:
    // "中转超时=45" gives 45 s, while "-5" keeps 30 s.
    const int seconds = settings.readInteger(ANSI("系统设置"), ansiKey, 0);
    return seconds > 0 ? std::chrono::seconds(seconds) : fallback;
}

TransferLimits transferLimits(const SettingsFile& settings)
{
    TransferLimits limits;
    // The struct's own default is passed as the fallback, so the defaults are written only once,
    // in TransferLimits.
    limits.forward = secondsSetting(settings, ANSI("中转超时"), limits.forward);
    limits.downloadSilence = secondsSetting(settings, ANSI("下载超时"), limits.downloadSilence);
    return limits;
}

}  // namespace

const FamilyEntry& transfersFamily()
{
    // The entry is built once; the factory lambda runs for each context and reads the settings
    // again each time.
    static const FamilyEntry entry{{}, {"启动服务器", "下载"}, {}, [](const CommandContext& c) {
                                       return familiesOf(std::make_unique<TransferCommands>(
                                           c.bridge, c.dialogs, c.window, &c.browserDownloads,
                                           ServiceEndpoints(c.mainSettings).serviceApi(),
                                           transferLimits(c.mainSettings)));
                                   }};
    return entry;
}
