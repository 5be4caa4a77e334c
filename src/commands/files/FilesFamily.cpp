#include "commands/CommandContext.h"
#include "commands/FamilyEntry.h"
#include "commands/files/FileCommands.h"

// Built once, on the first call; its factory makes one FileCommands bound to the context's script
// bridge.
const FamilyEntry& filesFamily()
{
    static const FamilyEntry entry{{{230, "读取文件"}, {240, "写入文件"}}, {}, {}, [](const CommandContext& c) {
                                       return familiesOf(std::make_unique<FileCommands>(c.bridge));
                                   }};
    return entry;
}
