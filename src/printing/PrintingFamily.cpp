/*
 * Declares the printing family, which lists "打印" and serves it through one PrintCommands built
 * from the command context.
 */
#include "commands/CommandContext.h"
#include "commands/FamilyEntry.h"
#include "common/Codec.h"
#include "printing/PrintCommands.h"
#include "settings/ServiceEndpoints.h"

const FamilyEntry& printingFamily()
{
    // The entry is built once, on first call; its factory makes a new PrintCommands each time,
    // with the default template update and print dialog and a market taken from the main settings'
    // service endpoints.
    static const FamilyEntry entry{{}, {"打印"}, {}, [](const CommandContext& c) {
                                       const ServiceEndpoints service(c.mainSettings);
                                       MarketSettings market{codec::ansiToUtf16(service.templateMarket()),
                                                             service.marketSigningText(), service.templateUpload()};
                                       return familiesOf(std::make_unique<PrintCommands>(
                                           c.dialogs, c.window, c.programFolder, PrintCommands::TemplateUpdate(),
                                           PrintCommands::PrintDialog(), std::move(market)));
                                   }};
    return entry;
}
