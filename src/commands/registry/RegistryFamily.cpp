#include "commands/CommandContext.h"
#include "commands/FamilyEntry.h"
#include "commands/registry/RegistryCommands.h"

// Built once, on the first call; its factory gives RegistryCommands the context's bridge and
// registry store path, so every command in this family works on that one store file.
const FamilyEntry& registryFamily()
{
    static const FamilyEntry entry{{{190, "reg_Write"}, {200, "reg_Read"}, {210, "reg_Del"}, {220, "reg_DelKey"}},
                                   {},
                                   {},
                                   [](const CommandContext& c) {
                                       return familiesOf(
                                           std::make_unique<RegistryCommands>(c.bridge, c.registryStorePath));
                                   }};
    return entry;
}
