/*
 * Carries out the page's print command. It reads the command's keys and checks the required ones,
 * then checks the two names that become a template path. It fetches the template when its digest
 * differs from the page's, loads the body into a fresh ReportHost, and then previews, designs,
 * prints or prepares the report before saving or exporting it. Progress is kept in printStage_, a
 * code-page text that moves from "000" to "005" as steps finish, and it goes back to the page
 * through the hand-off registered in fillHandOffs. A thrown failure appends ":" and its message to
 * the stage.
 */
#include "printing/PrintCommands.h"

#include "commands/CommandObject.h"
#include "commands/MainWindowControl.h"
#include "commands/TerminalHandOffs.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"
#include "platform/dialogs/Dialogs.h"
#include "report/ReportVariables.h"
#include "report/designer/ReportPrinter.h"
#include "report/designer/ReportWindows.h"
#include "report/designer/TemplateNameDialog.h"
#include "reporthost/ReportHost.h"
#include "reporthost/ReportUserFunctions.h"
#include "settings/SettingsFile.h"
#include "templates/FileDigest.h"
#include "templates/TemplateUpdateWindow.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// A template missing from the store never matches what the page expects,
// whatever digest it sent, so it is always fetched.
const char* const kDigestOfMissingTemplate = "11111";

// Page keys and captions are written here in UTF-8 but compared with, or shown as, code-page
// texts, hence this conversion.
std::string ansi(const char* utf8) { return codec::utf8ToAnsi(utf8); }

// pos.ini's 报表大小上限: the largest body and template, in MB, a print takes.
int64_t largestReportInput(const std::string& programFolder)
{
    // The setting counts megabytes; a missing key reads as 0, and 0 or a negative value falls back
    // to ReportHost's default.
    const int megabytes =
        SettingsFile(programFolder + "pos.ini").readInteger(ANSI("系统设置"), ANSI("报表大小上限"), 0);
    // The widening to int64_t comes before the shift, so large settings cannot overflow int; a
    // setting of 20 gives 20 << 20 = 20971520 bytes.
    return megabytes > 0 ? int64_t(megabytes) << 20 : ReportHost::kDefaultLargestInput;
}

bool isSafeName(const std::string& ansiName)
{
    return report::TemplateNameDialog::isSafeName(codec::ansiToUtf16(ansiName));
}

// The template store is one folder per FileID holding "<mb_file>.rmf": both
// names come from the page, and neither may reach a file outside the store.
void requirePlainName(const std::string& ansiName, const char* key)
{
    // Runs before any path is built from the name, so a path-like FileID or mb_file ends the print
    // with this text as the stage's failure message.
    if (!isSafeName(ansiName))
        throw std::runtime_error(std::string(key) + " must be a plain name, without a path");
}

// "Copies": a JSON number, rounded half to even; missing, zero or negative is one copy.
int copiesOf(const CommandObject& command)
{
    const auto member = command.json().find("Copies");
    if (member == command.json().end())
        return 1;
    // Rounding follows the current rounding mode, half to even by default: 2.5 gives 2, 3.5 gives
    // 4, and 0.4 gives 0, which the last line turns into one copy.
    const double value = std::nearbyint(member->get<double>());  // a text throws: not a number
    // Checked before the cast, since converting a double beyond int's range to int is undefined.
    if (value > double(std::numeric_limits<int>::max()))
        throw std::out_of_range("Copies is too large");
    return value < 1 ? 1 : int(value);
}

}  // namespace

// The command's texts, read in the order the page's keys are looked at.
struct PrintCommands::Keys {
    std::string action, choosePrinter, templateName, saveFile, updateAddress, updateDigest, body, userKey, fileId;
};

PrintCommands::PrintCommands(Dialogs& dialogs, MainWindowControl& window, std::string programFolder,
                             TemplateUpdate updateTemplate, PrintDialog printDialog, MarketSettings market)
    : dialogs_(dialogs),
      window_(window),
      programFolder_(std::move(programFolder)),
      updateTemplate_(std::move(updateTemplate)),
      printDialog_(std::move(printDialog)),
      market_(std::move(market))
{
    // An empty update falls back to the download window, which reports through this object's
    // dialogs_.
    if (!updateTemplate_)
        updateTemplate_ = [this](const QString& address, const QString& path, const std::string& expectedMd5Hex) {
            return TemplateUpdateWindow::updateTemplate(dialogs_, address, path, expectedMd5Hex);
        };
    if (!printDialog_)
        printDialog_ = report::showQtPrintDialog;
}

void PrintCommands::fillHandOffs(TerminalHandOffs& handOffs)
{
    // Registers "打印" with its finishing event; once executePrintCommand returns, the page gets
    // printStage_ as the result, and the second callback says whether the command opens a window.
    handOffs.addReportingCommand(
        "打印", "事件_打印结束",
        [this](const CommandObject& command) {
            executePrintCommand(command);
            return printStage_;
        },
        [this](const CommandObject& command) { return opensWindows(command); });
}

bool PrintCommands::opensWindows(const CommandObject& command) const
{
    // Preview, design and debug always open a window; any other action opens one only when the
    // template would be downloaded again, which shows the update window.
    const std::string action = command.text("操作");
    if (action == ansi("预览") || action == ansi("设计") || action == ansi("调试"))
        return true;
    const std::string fileId = command.text("FileID");
    const std::string templateName = command.text("mb_file");
    // The name checks come first, so a name that fails isSafeName gives false before any path is
    // built from it.
    return isSafeName(fileId) && isSafeName(templateName) &&
           updateWanted(templateFileOf(fileId, templateName), command.text("update_rmf_md5"));
}

std::string PrintCommands::templateFolderOf(const std::string& fileId) const
{
    return programFolder_ + "Report/" + fileId;
}

QString PrintCommands::templateFileOf(const std::string& fileId, const std::string& templateName) const
{
    // With programFolder "D:/pos/", FileID "12" and mb_file "bill", the result is
    // "D:/pos/Report/12/bill.rmf" in UTF-16.
    return codec::ansiToUtf16(templateFolderOf(fileId) + "/" + templateName + ".rmf");
}

void PrintCommands::information(const char* utf8Caption, const std::string& ansiText)
{
    dialogs_.message(codec::ansiToUtf16(ansiText), QString::fromUtf8(utf8Caption), Dialogs::Icon::Information);
}

void PrintCommands::executePrintCommand(const CommandObject& command)
{
    // The stage restarts at "000" so that a previous command's result never reaches the page; it
    // stays there when a required key is empty.
    printStage_ = "000";
    ReportHost host(programFolder_);
    host.printJobId = report_functions::Create_ID("");

    Keys keys;
    keys.action = command.text("操作");
    keys.choosePrinter = command.text("选择打印机");
    keys.templateName = command.text("mb_file");
    keys.saveFile = command.text("savefile");
    keys.updateAddress = command.text("update_rmf");
    keys.updateDigest = command.text("update_rmf_md5");
    keys.body = command.text("body");
    keys.userKey = command.text("UserKEY");
    keys.fileId = command.text("FileID");

    // Debug shows the raw body before the required keys are checked, so it appears even when the
    // command then stops.
    if (keys.action == ansi("调试"))
        information("模板内容", keys.body);
    const std::pair<const std::string*, const char*> required[] = {{&keys.templateName, "mb_file 未指定"},
                                                                   {&keys.body, "body 未指定"},
                                                                   {&keys.userKey, "UserKEY 未指定"},
                                                                   {&keys.fileId, "FileID 未指定"}};
    // The keys are checked in the array's order, and only the first empty one is reported; that
    // early return skips showing the window again.
    for (const auto& [value, text] : required)
        if (value->empty()) {
            information("系统提示", ansi(text));
            return;
        }

    printStage_ = "001";
    bool finished = true;
    try {
        // Any std::exception from the download check, loading, printing or exporting ends here;
        // finished stays true, so the window is shown again after the message.
        finished = printProtected(host, keys, command);
    } catch (const std::exception& failure) {
        const std::string message = codec::utf8ToAnsi(failure.what());
        // The stage keeps the step reached, for example "002-1:" followed by the message; the log
        // takes only its first three characters.
        printStage_ += ":" + message;
        qCWarning(lcPrint).noquote() << QStringLiteral("打印失败: template %1 of %2 at stage %3: %4")
                                            .arg(codec::ansiToUtf16(keys.templateName), codec::ansiToUtf16(keys.fileId),
                                                 QString::fromStdString(printStage_.substr(0, 3)),
                                                 log_redaction::failure(failure.what()));
        information("打印失败", printStage_ + ansi("：") + message);
    }
    // False only when no template was available; the window is then left as it is.
    if (!finished)
        return;
    // The window comes back even when the action never hid it, or it was hidden before.
    window_.showWindow();
}

bool PrintCommands::printProtected(ReportHost& host, const Keys& keys, const CommandObject& command)
{
    // Cleared first so that variables from an earlier print cannot fill this report's fields.
    report::ReportVariables::global().clear();
    const UserData data{"", keys.body, "JSON"};

    requirePlainName(keys.fileId, "FileID");
    requirePlainName(keys.templateName, "mb_file");
    const std::string templateFolder = templateFolderOf(keys.fileId);
    QDir().mkpath(codec::ansiToUtf16(templateFolder));  // a folder that cannot be made shows up as a missing template
    const std::string templatePath = templateFolder + "/" + keys.templateName + ".rmf";
    const QString templateFile = codec::ansiToUtf16(templatePath);

    // False only when no file exists after any download; a digest mismatch throws instead, leaving
    // the stage at "001".
    if (!bringTemplateUpToDate(keys, templateFile)) {
        information("系统提示", ansi("对不起，您的系统没有可用的模板，请先下载模板！"));
        return false;
    }

    printStage_ = "002";
    // Set before createUserData and loadTemplate, the calls that read the body and the template
    // this size bounds.
    host.setLargestInput(largestReportInput(programFolder_));
    host.createUserData(1, data);
    printStage_ = "002-1";
    host.setReportContext(keys.fileId, keys.userKey, templateFolder);
    host.loadTemplate(templatePath);

    printStage_ = "003";
    const int copies = copiesOf(command);
    // Only the text "1" keeps the print dialog; anything else, including an empty key, prints
    // without asking.
    if (keys.choosePrinter != "1")
        host.setPrintDialog(false);
    carryOut(host, keys, copies);

    printStage_ = "004";
    saveOrExport(host, keys);
    printStage_ = "005";
    return true;
}

// True when a template file is there afterwards. Throws when the file that
// arrived is not the one the page's digest names: printing the old file, or
// none, would hide that the till lacks the template the page expects.
bool PrintCommands::bringTemplateUpToDate(const Keys& keys, const QString& templateFile)
{
    // Starts as Installed, so that skipping the update, or an update that threw, never counts as a
    // mismatch.
    DownloadOutcome outcome = DownloadOutcome::Installed;
    if (updateWanted(templateFile, keys.updateDigest)) {
        try {
            outcome = updateTemplate_(codec::ansiToUtf16(keys.updateAddress), templateFile, keys.updateDigest);
        } catch (const std::exception&) {
            // The update reports its own failure; printing goes on with whatever file is there.
        }
    }
    if (outcome == DownloadOutcome::DigestDiffers)
        throw std::runtime_error("the downloaded template does not match update_rmf_md5 and was not installed");
    // After a failed download the old file, if any, is still used.
    return QFileInfo(templateFile).isFile();
}

bool PrintCommands::updateWanted(const QString& templateFile, const std::string& pageDigest)
{
    // A missing file is compared against kDigestOfMissingTemplate, so it is fetched even when the
    // page sent no digest; a present file with an empty page digest is never fetched, and one
    // whose MD5 differs from the page's is.
    const std::string expected = QFileInfo(templateFile).isFile() ? pageDigest : kDigestOfMissingTemplate;
    return !expected.empty() && FileMd5Hex(templateFile) != expected;
}

void PrintCommands::carryOut(ReportHost& host, const Keys& keys, int copies)
{
    const std::string& action = keys.action;
    report::ReportWindows windows(host.report());
    windows.setPrintDialogFunction(printDialog_);
    // Actions are compared as code-page texts; an action not listed here, such as "导出JPG", does
    // nothing in this step and leaves the work to saveOrExport.
    if (action == ansi("预览")) {
        window_.hideWindow();
        windows.showReport();
    } else if (action == ansi("设计") || action == ansi("调试")) {
        window_.hideWindow();
        InstallMarketHooks(windows, dialogs_, market_);
        windows.designReport();
    } else if (action == ansi("打印")) {
        host.useDefaultPrinterUnlessNamed();
        windows.printReport(copies);
    } else if (action == ansi("保存")) {
        // Save only builds the pages; saveOrExport writes them when savefile is given.
        host.prepareReport();
    }
}

void PrintCommands::saveOrExport(ReportHost& host, const Keys& keys)
{
    // Without a savefile nothing is written, whatever the action.
    if (keys.saveFile.empty())
        return;
    // Only "导出JPG" writes pictures; any other action with a savefile saves the prepared report, so
    // a print can also save a copy.
    if (keys.action == ansi("导出JPG"))
        host.exportJpeg(keys.saveFile);
    else
        host.savePreparedReport(keys.saveFile);
}
