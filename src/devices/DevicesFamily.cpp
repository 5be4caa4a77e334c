/*
 * Registers the device family's six commands and two riders, with a factory that builds
 * DeviceCommands from the context's bridge, dialogs and program folder.
 */
#include "commands/CommandContext.h"
#include "commands/FamilyEntry.h"
#include "devices/DeviceCommands.h"

const FamilyEntry& devicesFamily()
{
    static const FamilyEntry entry{
        {},
        {"连接价格显示器", "写价格显示器", "断开价格显示器", "连接电子秤", "断开电子秤", "开钱箱"},
        {"写电子秤", "读电子秤"},
        [](const CommandContext& c) {
            return familiesOf(std::make_unique<DeviceCommands>(c.bridge, c.dialogs, c.programFolder));
        }};
    return entry;
}
