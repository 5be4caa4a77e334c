/*
 * Describes the window command family: the eight console command names, each with its number, and
 * a factory that builds one ForeignWindowCommands from the command context's bridge, native
 * windows and program folder.
 */
#include "commands/CommandContext.h"
#include "commands/FamilyEntry.h"
#include "commands/windows/ForeignWindowCommands.h"

const FamilyEntry& foreignWindowsFamily()
{
    static const FamilyEntry entry{
        {{60, "AppIn_Create"},
         {70, "AppIn_Hand_Get"},
         {80, "AppIn_WinSize_Set"},
         {90, "AppIn_WinMax_Set"},
         {100, "AppIn_Close"},
         {110, "RegisterWindowMessage"},
         {120, "GetWindowMessageId"},
         {130, "SendWindowMessage"}},
        {},
        {},
        [](const CommandContext& c) {
            // No wait is passed, so a started program gets EmbeddedProgram::kWindowWait to show
            // its window.
            return familiesOf(std::make_unique<ForeignWindowCommands>(c.bridge, c.nativeWindows, c.programFolder));
        }};
    return entry;
}
