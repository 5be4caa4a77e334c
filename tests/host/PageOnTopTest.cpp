// The host's answers and callbacks reach only a page of a trusted origin. The
// shop page navigates the whole window to a site of another origin (a link the
// cashier follows, a payment page's top navigation); that site defines the
// functions the host calls, and hears nothing while it is on top. Back on the
// shop's page, the host's scripts run again.

#include "bridge/ScriptBridge.h"
#include "doubles/RecordingDialogs.h"
#include "host/MainWindow.h"
#include "host/TextTrayIcon.h"
#include "platform/browser/BrowserPage.h"
#include "support/BrowserHarness.h"
#include "support/CapturedLog.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Both pages name the same functions; each records what reached it.
const char* kPage = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
var PAGE = "NAME", got = [];
function gotFile(v) { got.push("file:" + v); }
function ON_Tray_Exit_Event() { got.push("tray exit"); }
</script></body></html>)HTML";

std::string pageNamed(const std::string& name)
{
    std::string page = kPage;
    return page.replace(page.find("NAME"), 4, name);
}

class PageOnTop : public ::testing::Test {
protected:
    CapturedLog capturedLog;
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    LocalHttpServer shop{[](httplib::Server& s) { serve(s, "shop"); }};
    LocalHttpServer foreign{[](httplib::Server& s) { serve(s, "foreign"); }};
    std::unique_ptr<MainWindow> form;

    static void serve(httplib::Server& s, const std::string& name)
    {
        s.Get("/page.html", [page = pageNamed(name)](const httplib::Request&, httplib::Response& r) {
            r.set_content(page, "text/html; charset=utf-8");
        });
    }

    void SetUp() override
    {
        writeFile(programDir.filePath("pos.ini"),
                  QByteArray::fromStdString(gbk("[系统设置]\r\nurl=") + shop.base() + "page.html\r\n"));
        form = std::make_unique<MainWindow>(testWindowEnvironment(programDir, tempDir, dialogs));
        form->show();
        ASSERT_TRUE(waitForPage(form->page(), "typeof PAGE === 'string' && PAGE === 'shop'"));
    }

    void TearDown() override { form.reset(); }

    QVariant page(const QString& script) { return evaluate(form->page(), script); }

    // An answer with a value and a callback of the host's own.
    void hostScripts()
    {
        form->bridge().deliverValue("gotFile([val])", "secret text", "v");
        form->trayIcon().contextMenu()->actions().last()->trigger();  // the tray menu's 退出
    }

    // Navigates the window to `name`'s page, the host answering all along, and
    // once more after the page has loaded: a script evaluated afterwards runs
    // after every one the host sent to the same document.
    void navigateWhileAnswering(const LocalHttpServer& to, const char* name)
    {
        page(QStringLiteral("location.href = '%1page.html'").arg(QString::fromStdString(to.base())));
        const QString arrived =
            QStringLiteral("typeof PAGE === 'string' && PAGE === '%1'").arg(QString::fromUtf8(name));
        ASSERT_TRUE(waitUntil([&] {
            hostScripts();
            return page(arrived).toBool();
        }));
        hostScripts();
    }

    int linesNaming(const QString& text) const { return capturedLog.text().count(text); }
};

}  // namespace

TEST_F(PageOnTop, AnswersRunOnlyWhileAPageOfATrustedOriginIsOnTop)
{
    hostScripts();
    ASSERT_TRUE(waitForPage(form->page(), "got.length === 2"));
    EXPECT_EQ(page("got.join()").toString(), QStringLiteral("file:secret text,tray exit"));

    navigateWhileAnswering(foreign, "foreign");
    EXPECT_EQ(page("got.length").toInt(), 0) << page("got.join()").toString().toStdString();
    const QString foreignOrigin = QStringLiteral("http://127.0.0.1:%1").arg(foreign.port());
    EXPECT_EQ(linesNaming(foreignOrigin), 1) << capturedLog.text().toStdString();  // once for the navigation
    EXPECT_FALSE(capturedLog.text().contains(QStringLiteral("secret text")));

    navigateWhileAnswering(shop, "shop");
    ASSERT_TRUE(waitForPage(form->page(), "got.length >= 2"));
    EXPECT_EQ(page("got[got.length - 2]").toString(), QStringLiteral("file:secret text"));
    EXPECT_EQ(linesNaming(foreignOrigin), 1);
}
