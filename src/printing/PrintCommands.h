#pragma once
// The print command ("打印"): brings the template up to date, fills it with
// the command's body and previews, designs, prints, prepares or exports it.
// How far it got is the print stage, the one result the page receives.

#include "commands/CommandFamily.h"
#include "templates/MarketDesignerHooks.h"
#include "templates/TemplateDownload.h"

#include <QString>
#include <functional>
#include <string>

class CommandObject;
class Dialogs;
class MainWindowControl;
class QPrinter;
class QWidget;
class ReportHost;

class PrintCommands : public CommandFamily {
public:
    // Fetches a template again, showing progress and reporting a failure; a
    // digest given names the only file that may be installed.
    using TemplateUpdate =
        std::function<DownloadOutcome(const QString& address, const QString& path, const std::string& expectedMd5Hex)>;
    // Asks which printer and how before a copy; false cancels that copy.
    using PrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;

    // programFolder: code page, with its trailing separator. The update and
    // the print dialog default to the real window and dialog; `market` is
    // where the designer's template market and uploads go.
    PrintCommands(Dialogs& dialogs, MainWindowControl& window, std::string programFolder,
                  TemplateUpdate updateTemplate = {}, PrintDialog printDialog = {}, MarketSettings market = {});

    void fillHandOffs(TerminalHandOffs& handOffs) override;

    // Carries out one "打印" command; the outcome is left in printStage().
    // Throws CommandReadError when a key holds something other than a text.
    void executePrintCommand(const CommandObject& command);
    // Code page: "000" to "005", or the stage reached, ":" and why it failed.
    const std::string& printStage() const { return printStage_; }

private:
    struct Keys;
    // False when the command ended early, leaving the main window alone.
    bool printProtected(ReportHost& host, const Keys& keys, const CommandObject& command);
    bool bringTemplateUpToDate(const Keys& keys, const QString& templatePath);
    // True when the template differs from what the page expects and is fetched again.
    static bool updateWanted(const QString& templateFile, const std::string& pageDigest);
    // True when the command would open a window the cashier closes: it then waits for no page.
    bool opensWindows(const CommandObject& command) const;
    std::string templateFolderOf(const std::string& fileId) const;
    QString templateFileOf(const std::string& fileId, const std::string& templateName) const;
    void carryOut(ReportHost& host, const Keys& keys, int copies);
    void saveOrExport(ReportHost& host, const Keys& keys);
    void information(const char* utf8Caption, const std::string& ansiText);

    Dialogs& dialogs_;
    MainWindowControl& window_;
    std::string programFolder_;
    TemplateUpdate updateTemplate_;
    PrintDialog printDialog_;
    MarketSettings market_;
    std::string printStage_;
};
