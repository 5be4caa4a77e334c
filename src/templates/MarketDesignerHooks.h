#pragma once
// What the till adds to the report designer: a "模板市场" menu whose
// "选择模板" opens the template market, and a save command that uploads every
// titled template it saves and asks untitled ones for a name.

#include <QString>
#include <functional>
#include <optional>
#include <string>

class Dialogs;
class QWidget;

namespace report {
class Report;
class ReportWindows;
}  // namespace report

struct MarketSettings {
    QString marketPage;       // the market's address without parameters
    std::string signingText;  // code page
    std::string uploadAddress;
};

// Installs the menu and the save command on the designer hooks of the report's windows.
// `askName` stands in for the name dialog in tests.
void InstallMarketHooks(report::ReportWindows& windows, Dialogs& dialogs, MarketSettings settings,
                        std::function<std::optional<QString>(QWidget* designer)> askName = {});

// The save command on its own: true when the report was saved.
bool SaveTemplate(report::Report& report, Dialogs& dialogs, const MarketSettings& settings, QWidget* designer,
                  const std::function<std::optional<QString>(QWidget* designer)>& askName);

// Puts each "VCL_n" / "T_n" pair of a market result into the memo of that name.
void ApplyMarketTexts(report::Report& report, const struct MarketChoice& choice);
