// The market window with a real market page served on 127.0.0.1: recognising
// the page, the template choices it navigates to, pop-ups, and the names it
// may not use.

#include "common/Codec.h"
#include "doubles/RecordingDialogs.h"
#include "settings/SettingsFile.h"
#include "support/BrowserHarness.h"
#include "support/CapturedLog.h"
#include "support/LocalHttpServer.h"
#include "support/OwnLoopbackServer.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"
#include "templates/TemplateMarketWindow.h"

#include <QApplication>
#include <QDir>
#include <QWebEngineView>
#include <QLabel>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <atomic>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// The example receipt template, served as the market's download and compared with the saved file.
QByteArray sampleTemplate() { return readFile(examplesTemplatesFolder() + "receipt58.rmf"); }

class Market : public ::testing::Test {
protected:
    // Counts fetches of a.rmf; atomic because the handler may run on another thread than the test.
    std::atomic<int> downloads{0};
    std::string signedId;
    LocalHttpServer server{[this](httplib::Server& s) {
        s.Get("/moban.asp", [this](const httplib::Request& req, httplib::Response& res) {
            // Keeps mb_id and only the length of sign, since the random nonce makes the signature
            // differ on each open.
            signedId = req.get_param_value("mb_id") + "|" + std::to_string(req.get_param_value("sign").size());
            res.set_content("<html><body><h1>沃岚软件模板市场</h1></body></html>", "text/html; charset=utf-8");
        });
        s.Get("/tpl/a.rmf", [this](const httplib::Request&, httplib::Response& res) {
            ++downloads;
            res.set_content(sampleTemplate().toStdString(), "application/octet-stream");
        });
        // A success answer whose body is an HTML error page and no template.
        s.Get("/tpl/broken.rmf", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Service unavailable</body></html>", "text/html");
        });
        s.Get("/redirect",
              [](const httplib::Request& req, httplib::Response& res) { res.set_redirect(req.get_param_value("to")); });
        s.Get("/ordinary.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>ordinary</body></html>", "text/html");
        });
    }};
    QTemporaryDir dir;
    QString folder = dir.filePath("Report/100");
    RecordingDialogs dialogs;
    std::unique_ptr<TemplateMarketWindow> window;

    void SetUp() override
    {
        QDir().mkpath(folder);
        window = std::make_unique<TemplateMarketWindow>(
            dialogs, TemplateMarketWindow::Request{QString::fromStdString(server.base()) + "moban.asp",
                                                   "k",
                                                   folder,
                                                   {},
                                                   {"K", "100", "ReportMachine"}});
        window->open();
        ASSERT_TRUE(waitUntil([&] { return window->loadingPanel()->isHidden(); })) << "the market is recognised";
    }
    void navigate(const std::string& address)
    {
        // The page navigates itself, as a market page's link would, so the window's navigation
        // check sees the address.
        window->page()->runJavaScript(QString::fromStdString("location.href = '" + address + "'"));
    }
    std::string choice(const std::string& rest) const { return "qorv://moban/?mb=" + server.base() + "tpl/" + rest; }
};

}  // namespace

// 32 is the length of an MD5 hex digest.
TEST_F(Market, TheAddressIsSignedForTheTemplateGroup) { EXPECT_EQ(signedId, "100|32"); }

TEST_F(Market, AChoiceLandsInTheTemplateFolderAndClosesTheWindow)
{
    navigate(choice("a.rmf&mbbt=B%20C&mrmb=1"));
    ASSERT_TRUE(waitUntil([&] { return window->hasResult(); }));
    EXPECT_EQ(window->file(), folder + "/B C.rmf");
    EXPECT_EQ(readFile(folder + "/B C.rmf"), sampleTemplate());
    // mrmb=1 makes the template the default: its name without .rmf is written to 配置.ini in the
    // folder, read here through SettingsFile with code-page names.
    EXPECT_EQ(SettingsFile(codec::utf16ToAnsi(folder + QString::fromUtf8("/配置.ini")))
                  .readText(ANSI("模板设置"), ANSI("默认模板"), ""),
              "B C");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Market, AnExistingTemplateIsReplacedOnlyWhenTheUserSaysYes)
{
    // With B.rmf present and no yesNoAnswers, the question is answered No: nothing is downloaded
    // and the window stays open.
    writeFile(folder + "/B.rmf", "old");
    navigate(choice("a.rmf&mbbt=B"));
    ASSERT_TRUE(waitUntil([&] { return dialogs.questions.size() == 1; }));
    EXPECT_EQ(dialogs.questions[0].text, QString::fromUtf8("B 已存在,要替换它吗？  "));
    EXPECT_EQ(dialogs.questions[0].caption, QString::fromUtf8("请选择"));
    EXPECT_EQ(readFile(folder + "/B.rmf"), "old");
    EXPECT_EQ(downloads, 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->hasResult());

    // The next question is answered Yes, so the second choice downloads and replaces the file.
    dialogs.yesNoAnswers = {true};
    navigate(choice("a.rmf&mbbt=B"));
    ASSERT_TRUE(waitUntil([&] { return window->hasResult(); }));
    EXPECT_EQ(readFile(folder + "/B.rmf"), sampleTemplate());
}

TEST_F(Market, AFailedDownloadSaysSoAndKeepsTheWindowOpen)
{
    OwnLoopbackServer own;
    ASSERT_TRUE(own.isRunning());
    const std::string elsewhere = "http://localhost:" + std::to_string(server.port()) + "/tpl/a.rmf";
    const std::string choices[] = {
        choice("missing.rmf&mbbt=B"),
        // an error page served as a success: no template, whatever the status says
        choice("broken.rmf&mbbt=B&mrmb=1&VCL_0=Memo1&T_0=MARKET-TEXT"),
        // a redirect to another origin, though the same server
        "qorv://moban/?mb=" + server.base() + "redirect?to=" + elsewhere + "&mbbt=B",
        // a port the host itself listens on
        "qorv://moban/?mb=" + own.base() + "?cmd=x&mbbt=B",
    };
    for (const std::string& chosen : choices) {
        SCOPED_TRACE(chosen);
        dialogs.messages.clear();
        navigate(chosen);
        // Each choice clears the messages first, so the wait ends only on the failure of this
        // choice.
        ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.empty(); }));
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("模板下载失败！            "));
        EXPECT_EQ(dialogs.messages[0].caption, QString::fromUtf8("系统提示"));
        EXPECT_EQ(window->downloadLabel()->text(), QString::fromUtf8("模板下载失败,请检查网络是否异常！"));
        EXPECT_TRUE(window->downloadPanel()->isHidden());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(QFileInfo::exists(folder + "/B.rmf"));
    }
    // No attempt fetched a.rmf, so the redirect to localhost was refused before it was followed,
    // and the host's own port got no request; the broken download named no default despite its
    // mrmb=1.
    EXPECT_EQ(downloads, 0);
    EXPECT_EQ(own.requests(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + QString::fromUtf8("/配置.ini"))) << "no default named";
}

TEST_F(Market, NamesThatWouldLeaveTheFolderAreRefused)
{
    for (const char* name : {"..%2Fx", "a%2Fb", "..%5Cy"}) {
        dialogs.messages.clear();
        navigate(choice(std::string("a.rmf&mbbt=") + name));
        ASSERT_TRUE(waitUntil([&] { return !dialogs.messages.empty(); })) << name;
    }
    EXPECT_EQ(downloads, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Report/x.rmf")));
    // a%2Fb must not have made a subfolder a.
    EXPECT_FALSE(QDir(folder).exists("a"));
    EXPECT_FALSE(window->hasResult());
}

TEST_F(Market, ClosingTheWindowReleasesItsPageBeforeItsProfile)
{
    // CapturedLog collects Qt's log while the window is closed and destroyed; Qt warns in this way
    // when a page outlives its profile.
    const CapturedLog log;
    window->close();
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.text().contains("WebEnginePage still not deleted")) << log.text().toStdString();
}

TEST_F(Market, OrdinaryLinksProceedAndChoicesDuringADownloadAreLeftAlone)
{
    navigate(server.base() + "ordinary.html");
    EXPECT_TRUE(waitUntil([&] { return window->page()->url().path() == "/ordinary.html"; }));
    // With the download panel shown, allowNavigation lets a market choice through as an ordinary
    // navigation; once the panel is hidden, a qorv address that is no choice is blocked.
    window->downloadPanel()->show();
    EXPECT_TRUE(window->allowNavigation(QUrl(QString::fromStdString(choice("a.rmf&mbbt=B")))));
    window->downloadPanel()->hide();
    EXPECT_FALSE(window->allowNavigation(QUrl(QStringLiteral("qorv://other/"))));
}

TEST_F(Market, PopUpsAreRefusedUntilTheSeventhTick)
{
    // Counts visible top-level web views, which is where a pop-up that window.open is allowed to
    // make appears.
    const auto popUps = [] {
        int views = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            views += qobject_cast<QWebEngineView*>(w) && w->isVisible() ? 1 : 0;
        return views;
    };
    const QString open = QString::fromStdString("window.open('" + server.base() + "ordinary.html'); true");
    evaluate(*window->page(), open);
    // Half a second without a pop-up is taken as a refusal.
    EXPECT_FALSE(waitUntil([&] { return popUps() > 0; }, std::chrono::milliseconds(500)));
    EXPECT_FALSE(window->popupsAllowed());
    // The window allows pop-ups of its own accord after some time; the test waits up to 15 seconds
    // for that.
    ASSERT_TRUE(waitUntil([&] { return window->popupsAllowed(); }, std::chrono::seconds(15)));
    evaluate(*window->page(), open);
    EXPECT_TRUE(waitUntil([&] { return popUps() == 1; }));
    // Closing the pop-ups keeps them from staying open into later tests.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QWebEngineView*>(w))
            w->close();
}
