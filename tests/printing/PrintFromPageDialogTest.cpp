// The print command sent the way pages send it, through a script dialog of a
// real page, with the designer and its template market driven as staff would:
// the market's own page must load and its choice must reach the designer, the
// template store and the upload (a download that is no template reaching none
// of them), while the page that sent the command waits for nothing but the
// end callback.

#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/ScriptBridge.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/terminal/TerminalState.h"
#include "common/Codec.h"
#include "common/TrustedOrigins.h"
#include "doubles/InertTerminalWindow.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "platform/browser/BrowserPage.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "printing/PrintCommands.h"
#include "report/designer/ReportDesigner.h"
#include "settings/SettingsFile.h"
#include "support/BrowserHarness.h"
#include "support/LocalHttpServer.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"
#include "templates/TemplateMarketWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineProfile>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

using namespace test_support;

namespace {

// send() passes the command through alert() as "cmd_body=" + JSON, which the dialog handler
// receives. printed() stores the stage in window.stage, for waitForPage to poll.
const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
function printed(stage) { window.stage = stage; }
function send(command) { alert('cmd_body=' + JSON.stringify(command)); }
</script></body></html>)";

// Returns the first visible top-level widget of that type, or nullptr. An invisible designer
// counts as closed.
template <class Window> Window* shownWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// A real page loaded from the local site raises alert(). Its text goes through the
// JsonCommandChannel to the terminal, and so to PrintCommands. PrintCommands points its market at
// moban.asp and its upload at rm/update.php on the same site.
class PrintFromPageDialog : public ::testing::Test {
protected:
    std::atomic<int> marketRequests{0};
    // Guards uploads, which the POST handler fills while the test reads them on the main thread.
    std::mutex lock;
    std::vector<std::pair<std::string, std::string>> uploads;  // file name, body
    LocalHttpServer site{[this](httplib::Server& s) {
        s.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
        s.Get("/moban.asp", [this](const httplib::Request&, httplib::Response& res) {
            ++marketRequests;
            res.set_content("<html><body><h1>沃岚软件模板市场</h1></body></html>", "text/html; charset=utf-8");
        });
        s.Get("/tpl/a.rmf", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(readFile(examplesTemplatesFolder() + "receipt58.rmf").toStdString(),
                            "application/octet-stream");
        });
        // Answers with an HTML page instead of a template, to test a market download that must be
        // refused.
        s.Get("/tpl/broken.rmf", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Service unavailable</body></html>", "text/html");
        });
        s.Post("/rm/update.php", [this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard<std::mutex> guard(lock);
            // Records the file_name parameter and the raw body of each upload.
            uploads.emplace_back(req.get_param_value("file_name"), req.body);
        });
    }};
    QTemporaryDir programDir;
    std::string programFolder = programDir.path().toStdString() + "/";
    QWebEngineProfile profile;  // off the record
    BrowserPage page{&profile};
    // Only the site's origin is trusted, so scripts from the market page are not run as commands.
    BrowserScriptTarget target{page, TrustedOrigins({site.base()})};
    ScriptBridge bridge{target};
    TerminalState state;
    SettingsFile mainSettings{programFolder + "pos.ini"};
    SettingsFile tempSettings{programFolder + "qv.ini"};
    InertTerminalWindow terminalWindow;
    TerminalCommands terminal{bridge, state, mainSettings, tempSettings, terminalWindow, programFolder};
    RecordingDialogs dialogs;
    RecordingMainWindow mainWindow;
    PrintCommands print{
        dialogs,
        mainWindow,
        programFolder,
        {},
        {},
        MarketSettings{QString::fromStdString(site.base()) + "moban.asp", "k", site.base() + "rm/update.php"}};
    // Set only after processEnvelopeText returns. Reading it while the designer is open shows
    // whether the alert came back before design ended.
    bool dialogReturned = false;
    CommandBuffer buffer;
    JsonCommandChannel channel{
        buffer, dialogs, [this](const nlohmann::ordered_json& object) { terminal.executeTerminalCommand(object); }};

    void SetUp() override
    {
        print.fillHandOffs(terminal.handOffs());
        page.setDialogHandler([this](const QString& text) {
            // The page gives UTF-16 text, which is converted to ANSI before it reaches the
            // channel.
            channel.processEnvelopeText(codec::utf16ToAnsi(text));
            dialogReturned = true;
        });
        page.acceptCommandsFrom(TrustedOrigins({site.base()}));
        // Puts an existing template in place for the designer to open. The broken-download test
        // checks it is left unchanged.
        ASSERT_TRUE(writeFile(programDir.filePath("Report/shop1/receipt58.rmf"),
                              readFile(examplesTemplatesFolder() + "receipt58.rmf")));
        // The page is loaded last, after the handler and the trust are set, so no alert arrives
        // without them.
        ASSERT_TRUE(loadAndWait(page, QUrl(QString::fromStdString(site.base()))));
    }

    QString storedTemplate(const char* name) const
    {
        return programDir.filePath(QString("Report/shop1/%1.rmf").arg(name));
    }
    // True once the designer has shown the box for a failed download.
    bool marketFailed() const
    {
        for (const auto& message : dialogs.messages)
            if (message.text.startsWith(QString::fromUtf8("模板下载失败！")))
                return true;
        return false;
    }

    // Sends "设计" through the page's alert(), then acts as staff at the till:
    // opens the market from the designer, picks the template `file` of the
    // market's server (its "mb"), leaves the market if the pick failed, and
    // closes the designer. Everything runs inside the designer's own loop.
    void designThroughMarket(const std::string& file)
    {
        // The test later finds fromMarket.rmf and the default-template setting, with Memo1 holding
        // MARKET-TEXT.
        const std::string choice = "qorv://moban/?mb=" + site.base() + "tpl/" + file +
                                   "&mbbt=fromMarket&mrmb=1&VCL_0=Memo1&T_0=MARKET-TEXT";
        bool marketOpened = false;
        bool done = false;
        QElapsedTimer marketShown;
        QTimer staff;
        // Each tick does at most one thing: accept a message box, drive the market, or drive the
        // designer.
        QObject::connect(&staff, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->accept();  // whatever the designer tells, staff read it and go on
                return;
            }
            auto* designer = shownWindow<report::ReportDesigner>();
            if (auto* market = shownWindow<TemplateMarketWindow>()) {
                if (!marketShown.isValid())
                    marketShown.start();
                // The choice is sent only once the market page has been requested and its loading
                // panel hidden, and never twice.
                if (!choiceSent && marketRequests > 0 && market->loadingPanel()->isHidden()) {
                    choiceSent = true;
                    market->page()->runJavaScript(QString::fromStdString("location.href = '" + choice + "'"));
                } else if (marketFailed() || marketShown.hasExpired(40000)) {
                    market->reject();  // nothing more to wait for: the command can end
                }
                return;
            }
            if (!designer)
                return;
            if (!marketOpened) {
                marketOpened = true;
                // Taken before the market opens, while the designer is already showing.
                dialogReturnedWhileDesigning = dialogReturned;
                // Queued on the designer, so this slot returns before the modal market starts its
                // own loop.
                QTimer::singleShot(0, designer, [designer] {
                    designer->findChild<QAction*>(QStringLiteral("chooseTemplate"))->trigger();
                });
            } else if (!done) {
                done = true;
                // Once the market is gone, the designer is closed, which ends the command.
                QTimer::singleShot(0, designer, [designer] { designer->reject(); });
            }
        });
        staff.start(50);
        const nlohmann::ordered_json command = {{"cmd", "打印"},
                                                {"操作", "设计"},
                                                {"mb_file", "receipt58"},
                                                {"FileID", "shop1"},
                                                {"UserKEY", "K1"},
                                                {"body", "{}"},
                                                {"事件_打印结束", "printed('[val]')"}};
        // Sent exactly as a page would send it, through alert().
        page.runJavaScript(QStringLiteral("send(%1)").arg(QString::fromStdString(command.dump())));
        EXPECT_TRUE(
            waitUntil([&] { return done && !shownWindow<report::ReportDesigner>(); }, std::chrono::seconds(120)));
        EXPECT_GT(marketRequests, 0) << "the market's page was requested";
        EXPECT_TRUE(choiceSent);
        EXPECT_TRUE(dialogReturnedWhileDesigning) << "the page was not kept waiting in its dialog";
        // The command reaches success even though the page's dialog returned long before.
        EXPECT_TRUE(waitForPage(page, QStringLiteral("window.stage === '005'")));
    }

    // Declared after designThroughMarket, which still reaches them because class members are
    // visible in every member function body.
    bool choiceSent = false;
    bool dialogReturnedWhileDesigning = false;
};

}  // namespace

TEST_F(PrintFromPageDialog, TheDesignersMarketLoadsAndItsChoiceIsFilledSavedAndUploaded)
{
    designThroughMarket("a.rmf");
    EXPECT_TRUE(readFile(storedTemplate("fromMarket")).contains("MARKET-TEXT"));
    // The settings path and its section and key go through ANSI, as the program stores them.
    EXPECT_EQ(SettingsFile(codec::utf16ToAnsi(programDir.filePath(QString::fromUtf8("Report/shop1/配置.ini"))))
                  .readText(ANSI("模板设置"), ANSI("默认模板"), ""),
              "fromMarket");
    // Held while reading, because the server thread may still write.
    std::lock_guard<std::mutex> guard(lock);
    // Exactly one upload, named after the chosen template.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].first, "fromMarket.rmf");
    EXPECT_NE(uploads[0].second.find("MARKET-TEXT"), std::string::npos);
}

TEST_F(PrintFromPageDialog, AMarketDownloadThatIsNoTemplateChangesNothing)
{
    const QByteArray open = readFile(storedTemplate("receipt58"));
    designThroughMarket("broken.rmf");
    // The broken download must have been reported to staff.
    EXPECT_TRUE(marketFailed());
    EXPECT_FALSE(QFileInfo::exists(storedTemplate("fromMarket")));
    EXPECT_EQ(readFile(storedTemplate("receipt58")), open) << "the template open before is left as it was";
    // Without a good download, the default template is never set, so no settings file is made.
    EXPECT_FALSE(QFileInfo::exists(programDir.filePath(QString::fromUtf8("Report/shop1/配置.ini"))));
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_TRUE(uploads.empty());
}
