// The main window with a real page: start-up, close sequence, resize report,
// start-up panel and tray menu.

#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "common/Codec.h"
#include "doubles/RecordingDialogs.h"
#include "host/InputPanel.h"
#include "host/MainWindow.h"
#include "host/StartupPanel.h"
#include "host/TextTrayIcon.h"
#include "platform/browser/BrowserPage.h"
#include "settings/SettingsFile.h"
#include "support/BrowserHarness.h"
#include "support/CapturedLog.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <QApplication>
#include <gtest/gtest.h>
// Last: Xlib defines macros that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace test_support;

namespace {

class TheMainWindow : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    std::vector<std::string> killed;
    int quits = 0;
    std::unique_ptr<MainWindow> form;
    std::shared_ptr<RecordingDialogs> boxes = std::make_shared<RecordingDialogs>();

    void writePosIni(const std::string& content)
    {
        writeFile(programDir.filePath("pos.ini"), QByteArray::fromStdString(content));
    }

    void start(bool waitForPage = true)
    {
        MainWindow::Environment env = testWindowEnvironment(programDir, tempDir, boxes);
        env.arguments = {"first arg", "2", "", ""};
        env.killProcesses = [this](const std::string& exe) { killed.push_back(exe); };
        env.quitApplication = [this] { ++quits; };
        form = std::make_unique<MainWindow>(env);
        form->show();
        if (waitForPage) {
            ASSERT_TRUE(waitUntil([&] { return evaluate(form->page(), "typeof record === 'function'").toBool(); }));
        }
    }

    void startOnFixture()
    {
        writeStartPage(programDir, "page.html");
        start();
    }

    // What the page logs with console.log, as the page would send it.
    void consoleCommand(const QString& lines) { form->console().handleConsoleMessage(lines); }

    QVariant page(const QString& script) { return evaluate(form->page(), script); }

    // The browser, which the cashier clicks into.
    QWebEngineView* browser() const { return form->findChild<QWebEngineView*>(); }

    static QString focusedName()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    void TearDown() override { form.reset(); }
};

}  // namespace

TEST_F(TheMainWindow, StartsOnTheConfiguredAddressBehindTheStartupPanel)
{
    startOnFixture();
    EXPECT_EQ(form->page().url(), QUrl::fromLocalFile(fixturePath("page.html")));
    EXPECT_TRUE(form->startupPanel().isVisible());
    EXPECT_EQ(form->startupPanel().text(), QStringLiteral("系统启动中......"));
    EXPECT_EQ(form->startupPanel().geometry(), form->centralWidget()->rect());
    EXPECT_FALSE(form->inputPanel().isVisible());
    EXPECT_FALSE(form->trayIcon().isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("..."));
    EXPECT_EQ(browser()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(form->state().hostVersion, "20230605");
    // The tests run as root with the sandbox off, which the panel tells whoever sets the till up.
    const QLabel* warning = form->startupPanel().findChild<QLabel*>(QStringLiteral("startupWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), form->startupPanel().warning());
    EXPECT_TRUE(form->startupPanel().warning().contains(QStringLiteral("root")));
    EXPECT_TRUE(form->startupPanel().warning().contains(QStringLiteral("浏览器沙箱已关闭")));
}

// Without 服务地址 and url the till is not configured: it shows a page of its
// own, naming the keys to set, and no page drives it. No port of this machine
// stands in for the shop's service.
TEST_F(TheMainWindow, LoadsTheStartPageOfTheSettingsOrElseItsOwnSetupPage)
{
    LocalHttpServer service{[](httplib::Server& s) {
        s.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<!DOCTYPE html><html><body><script>var READY = true;</script></body></html>",
                          "text/html; charset=utf-8");
        });
    }};
    const std::string base = service.base();
    const QString origin = QString::fromStdString(base).chopped(1);
    const struct {
        const char* name;
        std::string posIni;  // UTF-8; empty: none
        std::string startAddress;
        QStringList trusted;
    } cases[] = {
        {"no pos.ini", "", "", {}},
        {"keys left empty", "[系统设置]\r\n服务地址=\r\nurl=\r\n可信来源=" + base + "\r\n", "", {}},
        {"service", "[系统设置]\r\n服务地址=" + base + "\r\n", base + "pos_az.php?V=20230605", {origin}},
        {"start page alone", "[系统设置]\r\nurl=" + base + "start.html\r\n", base + "start.html", {origin}},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        QFile::remove(programDir.filePath("pos.ini"));
        if (!c.posIni.empty())
            writePosIni(codec::utf8ToAnsi(c.posIni));
        start(false);
        EXPECT_EQ(form->state().startAddress, c.startAddress);
        EXPECT_EQ(form->trustedOrigins().origins().join(' '), c.trusted.join(' '));
        EXPECT_FALSE(form->state().debugMode);
        const bool configured = !c.startAddress.empty();
        ASSERT_TRUE(waitForPage(form->page(), configured ? "typeof READY !== 'undefined'"
                                                         : "document.body && document.body.innerText !== ''"));
        const QString shown = page("document.body.innerText").toString();
        for (const char* key : {"pos.ini", "[系统设置]", "服务地址=", "url="})
            EXPECT_EQ(shown.contains(QString::fromUtf8(key)), !configured) << key;
        EXPECT_EQ(shown.contains(programDir.filePath("pos.ini")), !configured);
        EXPECT_EQ(form->startupPanel().isVisible(), configured);
        EXPECT_EQ(form->startupPanel().isWaiting(), configured);
        EXPECT_EQ(log.text().contains(QStringLiteral("the till is not configured")), !configured);

        const QString file = tempDir.filePath(QStringLiteral("written-%1").arg(++number));
        page(QStringLiteral("console.log('cmd=写入文件\\r\\nfile=%1\\r\\ncontent=x\\r\\n')").arg(file));
        if (configured)
            EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(file); }));
        else
            EXPECT_FALSE(waitUntil([&] { return QFileInfo::exists(file); }, std::chrono::milliseconds(500)));
        form.reset();
    }
}

TEST_F(TheMainWindow, StartupPanelWaitsTenSecondsForThePage)
{
    startOnFixture();
    EXPECT_TRUE(form->startupPanel().isWaiting());
    EXPECT_EQ(form->startupPanel().timeout(), std::chrono::seconds(10));
}

// The tick itself, on a panel of its own that waits a millisecond rather than ten seconds.
TEST(StartupPanel, ShowsTheFailureTextsOnceAndCoversItsClientArea)
{
    QWidget client;
    client.resize(300, 200);
    StartupPanel panel(&client, std::chrono::milliseconds(1));
    client.show();
    EXPECT_EQ(panel.geometry(), client.rect());
    client.resize(420, 260);
    ASSERT_TRUE(waitUntil([&] { return panel.geometry() == client.rect(); }));
    EXPECT_TRUE(panel.isVisible());

    ASSERT_TRUE(waitUntil([&] { return !panel.isWaiting(); }));
    EXPECT_EQ(panel.text(), QStringLiteral("网络连接失败，请检查网络！"));
    EXPECT_EQ(panel.hint(), QStringLiteral(" 如果网络正常，请检查是否有系统防火墙或其他安全软件拦截"));

    // With no page to wait for, the failure never shows.
    StartupPanel setupPanel(&client, std::chrono::milliseconds(1));
    setupPanel.stopWaiting();
    EXPECT_FALSE(setupPanel.isWaiting());
    EXPECT_FALSE(waitUntil([&] { return setupPanel.text() != QStringLiteral("系统启动中......"); },
                           std::chrono::milliseconds(100)));
    EXPECT_EQ(setupPanel.hint(), QString());
}

TEST_F(TheMainWindow, StartRequestAndInitialiseFromThePage)
{
    startOnFixture();
    page("console.log('pos_run://')");
    ASSERT_TRUE(waitForPage(form->page(), "started !== null"));
    EXPECT_EQ(page("started.version").toString(), QStringLiteral("20230605"));
    EXPECT_EQ(page("started.args.p0").toString(), QStringLiteral("/opt/till/tillhost"));
    EXPECT_EQ(page("started.args.p1").toString(), QStringLiteral("first arg"));
    EXPECT_EQ(page("started.args.p3").toString(), QString());

    page("console.log('cmd=初始化\\r\\n标题=收银 1号\\r\\nTrayIconText=收\\r\\nIconVisible=1\\r\\n')");
    ASSERT_TRUE(waitUntil([&] { return !form->startupPanel().isVisible(); }));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("收银 1号"));
    EXPECT_EQ(form->trayIcon().text(), QStringLiteral("收"));
}

TEST_F(TheMainWindow, TitleIsShownAsWritten)
{
    startOnFixture();
    consoleCommand(QStringLiteral("cmd=初始化\r\n标题=单号[*] [*][*]\r\n"));
    EXPECT_EQ(form->windowHandle()->title(), QStringLiteral("单号[*] [*][*]"));
}

TEST(TextTrayIcon, HintIsShownAsWritten)
{
    // What a tooltip shows of the text it is given.
    auto shown = [](const QString& toolTip) {
        if (!Qt::mightBeRichText(toolTip))
            return toolTip;
        QTextDocument document;
        document.setHtml(toolTip);
        return document.toPlainText();
    };
    QMenu menu;
    TextTrayIcon icon(&menu);
    for (const QString& hint : {QStringLiteral("收银台 1号"), QStringLiteral("<b>合计</b>"), QStringLiteral("a & b"),
                                QStringLiteral("<img src=\"x.png\"> 2 < 3")}) {
        icon.setHint(hint);
        EXPECT_EQ(shown(icon.toolTip()), hint) << hint.toStdString();
    }
    icon.setHintEnabled(false);
    EXPECT_EQ(icon.toolTip(), QString());
}

TEST_F(TheMainWindow, CloseSequenceDecidesByTheStoredCloseAction)
{
    const struct {
        const char* closeAction;
        bool staysOpen;
        int quits;
        size_t kills;
    } cases[] = {
        // With no action set every process of the executable is ended; the test's
        // stand-in for that ends nothing, so the window is still there afterwards.
        {"", true, 0, 1},        {"caNone", true, 0, 0},      {"caFree", false, 1, 0},
        {"caHide", false, 1, 0}, {"caMinimize", false, 1, 0}, {"canone", true, 0, 1},  // compared exactly
    };
    for (const auto& c : cases) {
        killed.clear();
        quits = 0;
        startOnFixture();
        consoleCommand(QStringLiteral("cmd=初始化\r\nCloseEvent=onClose([val])\r\nCloseAction=%1\r\nIconVisible=1\r\n")
                           .arg(c.closeAction));
        for (int attempt = 0; attempt < 2; ++attempt) {
            form->show();
            form->close();
        }
        EXPECT_EQ(form->isVisible(), c.staysOpen) << c.closeAction;
        EXPECT_EQ(quits, c.quits * 2) << c.closeAction;
        EXPECT_EQ(killed.size(), c.kills * 2) << c.closeAction;
        if (c.kills) {
            EXPECT_EQ(killed.front(), "/opt/till/tillhost");
        }
        EXPECT_FALSE(form->trayIcon().isVisible()) << c.closeAction;
        EXPECT_FALSE(form->trayIcon().hintEnabled()) << c.closeAction;
        // The page heard about every attempt, with the action stored before it.
        ASSERT_TRUE(waitForPage(form->page(), "closes.length === 2")) << c.closeAction;
        EXPECT_EQ(page("closes[1]").toString(), QString::fromUtf8(c.closeAction));
        EXPECT_EQ(page("tmp_CloseAction").toString(), QString::fromUtf8(c.closeAction));
        form.reset();
    }
}

TEST_F(TheMainWindow, CloseIsDecidedByTheActionStoredBeforeTheRequest)
{
    startOnFixture();
    consoleCommand(QStringLiteral("cmd=初始化\r\nCloseEvent=onClose([val])\r\nCloseAction=caFree\r\n"));
    // A page message already waiting in the queue when the close comes.
    QMetaObject::invokeMethod(
        form.get(), [this] { consoleCommand(QStringLiteral("cmd=初始化\r\nCloseAction=caNone\r\n")); },
        Qt::QueuedConnection);
    form->close();
    EXPECT_EQ(quits, 1);
    ASSERT_TRUE(waitUntil([&] { return form->state().window.closeAction == "caNone"; }));  // it ran, after the decision
    EXPECT_TRUE(killed.empty());
    ASSERT_TRUE(waitForPage(form->page(), "closes.length === 1"));
    EXPECT_EQ(page("closes[0]").toString(), QStringLiteral("caFree"));
}

TEST_F(TheMainWindow, ResizeReportsTheWindowHandleEveryTime)
{
    startOnFixture();
    consoleCommand(QStringLiteral("cmd=初始化\r\nResizeEvent=onResize([val])\r\n"));
    form->resize(700, 500);
    ASSERT_TRUE(waitForPage(form->page(), "resizes.length >= 1"));
    form->resize(720, 520);
    ASSERT_TRUE(waitForPage(form->page(), "resizes.length >= 2"));
    const QString handle = QString::number(form->winId());
    EXPECT_EQ(page("resizes[0]").toString(), handle);
    EXPECT_EQ(page("resizes[resizes.length - 1]").toString(), handle);
    EXPECT_EQ(page("tmp_Resize").toString(), handle);
}

TEST_F(TheMainWindow, TrayMenuRunsThePageFunctionsOnly)
{
    startOnFixture();
    const QList<QAction*> entries = form->trayIcon().contextMenu()->actions();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("显示"));
    EXPECT_TRUE(entries[1]->isSeparator());
    EXPECT_EQ(entries[2]->text(), QStringLiteral("退出"));
    entries[0]->trigger();
    entries[2]->trigger();
    ASSERT_TRUE(waitForPage(form->page(), "trayEvents.length === 2"));
    EXPECT_EQ(page("trayEvents.join()").toString(), QStringLiteral("show,exit"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(quits, 0);
}

TEST_F(TheMainWindow, DebugModeOpensTheDeveloperTools)
{
    writePosIni(gbk("[系统设置]\r\n调试模式=0x1\r\nurl=about:blank\r\n"));
    start(false);
    EXPECT_TRUE(form->state().debugMode);
    EXPECT_NE(form->page().devToolsPage(), nullptr);
}

TEST_F(TheMainWindow, BrowserFocusMovesToTheSinkWhileTheInputPanelIsShown)
{
    startOnFixture();
    ASSERT_TRUE(test_support::focusWindow(form.get()));
    browser()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return browser()->focusProxy()->hasFocus() || browser()->hasFocus(); }));

    // The page shows the panel, which puts the focus in its box; then the cashier clicks into the browser.
    page(QStringLiteral("alert('cmd_body={\"cmd\":\"显示面板\"}'); 1"));
    ASSERT_TRUE(form->inputPanel().isVisible());
    ASSERT_TRUE(waitUntil([&] { return focusedName() == QStringLiteral("inputBox"); }));
    browser()->setFocus();
    EXPECT_TRUE(waitUntil([&] { return focusedName() == QStringLiteral("focusSink"); }));
}

TEST_F(TheMainWindow, BrowserFilesLiveInTheProgramAndTemporaryFolders)
{
    startOnFixture();
    QWebEngineProfile* profile = form->page().profile();
    EXPECT_EQ(profile->cachePath(), programDir.path() + "/cache");
    EXPECT_EQ(profile->persistentStoragePath(), tempDir.path() + "/quillmoor");
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);
}

TEST_F(TheMainWindow, ScriptsMayOpenAndCloseWindows)
{
    startOnFixture();
    const int before = QApplication::topLevelWidgets().size();
    page("window.popup = window.open('about:blank', '_blank'); 1");
    ASSERT_TRUE(waitUntil([&] { return QApplication::topLevelWidgets().size() > before; }));
    EXPECT_TRUE(page("window.popup !== null").toBool());
    page("window.popup.close()");
    EXPECT_TRUE(waitUntil([&] {
        int visible = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            visible += w->isVisible() && qobject_cast<QWebEngineView*>(w) ? 1 : 0;
        return visible == 0;
    }));
}

// A page that guards against leaving (beforeunload) must still be able to
// reload and navigate: the browser's leave-page question is not the page's own
// dialog, so it never reaches the command channel or holds the navigation.
TEST_F(TheMainWindow, ALeavePageGuardNeitherReachesTheChannelNorStopsNavigation)
{
    startOnFixture();
    page("window.addEventListener('beforeunload', function (e) { e.preventDefault(); e.returnValue = 'stay'; }); 1");
    // Chromium asks only once the user has touched the page.
    form->hideStartupPanel();
    ASSERT_TRUE(focusWindow(form.get()));
    QWidget* view = browser()->focusProxy() ? browser()->focusProxy() : browser();
    const QPoint inside = view->mapToGlobal(QPoint(20, 20));
    QProcess::execute("xdotool",
                      {"mousemove", "--sync", QString::number(inside.x()), QString::number(inside.y()), "click", "1"});
    ASSERT_TRUE(waitForPage(form->page(), "navigator.userActivation.hasBeenActive"));
    page("location.hash = 'touched'; window.stillHere = 1; location.reload(); 1");
    ASSERT_TRUE(waitUntil([&] { return !page("window.stillHere === 1").toBool(); }));
    EXPECT_TRUE(boxes->messages.empty());
}

namespace {

// Another program on the same X display.
struct OtherClient {
    Display* display = XOpenDisplay(nullptr);
    ~OtherClient() { XCloseDisplay(display); }

    unsigned long atom(const char* name) const { return XInternAtom(display, name, False); }
    bool mapped(unsigned long window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
    }

    // Whether the window asks the window manager to keep it minimised.
    bool iconic(unsigned long window) const
    {
        XWMHints* hints = XGetWMHints(display, window);
        const bool asked = hints && (hints->flags & StateHint) && hints->initial_state == IconicState;
        if (hints)
            XFree(hints);
        return asked;
    }

    // Whether the window's _NET_WM_STATE, which a window manager acts on, holds the state.
    bool hasNetWmState(unsigned long window, const char* state) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count,
                           &remaining, &data);
        const auto* states = reinterpret_cast<const Atom*>(data);
        const bool found = data && std::find(states, states + count, atom(state)) != states + count;
        if (data)
            XFree(data);
        return found;
    }
};

}  // namespace

TEST_F(TheMainWindow, AHiddenWindowKeepsTheStateItIsGivenUntilItIsShown)
{
    enum class ShownBy { WindowCommand, TrayMenuThroughThePage, TrayDoubleClick, InitialiseShowMainForm };
    const struct {
        const char* name;
        std::vector<const char*> initialise;  // 初始化 messages, in order
        ShownBy shownBy;
        bool maximized, minimized;
    } cases[] = {
        {"a till meant to start in the tray stays there and 显示窗口 brings it up maximised",
         {"HideMainForm=1\r\nWindowState=wsMaximized\r\n"},
         ShownBy::WindowCommand,
         true,
         false},
        {"a till hidden while minimised and then maximised stays unmapped until the tray menu shows it",
         {"WindowState=wsMinimized\r\n", "HideMainForm=1\r\n", "WindowState=wsMaximized\r\n"},
         ShownBy::TrayMenuThroughThePage,
         true,
         false},
        {"a maximised till minimised while hidden comes back maximised from a tray double click",
         {"WindowState=wsMaximized\r\n", "HideMainForm=1\r\n", "WindowState=wsMinimized\r\n"},
         ShownBy::TrayDoubleClick,
         true,
         false},
        {"a till kept minimised is shown minimised by 显示窗口",
         {"HideMainForm=1\r\nWindowState=wsMinimized\r\n"},
         ShownBy::WindowCommand,
         false,
         true},
        {"a maximised till made normal while hidden comes back normal through ShowMainForm",
         {"WindowState=wsMaximized\r\n", "HideMainForm=1\r\n", "WindowState=wsNormal\r\n"},
         ShownBy::InitialiseShowMainForm,
         false,
         false},
    };
    OtherClient other;
    ASSERT_NE(other.display, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startOnFixture();
        // The tray's 显示 asks the page, which answers with 显示窗口, as till pages do.
        page(QStringLiteral("ON_Tray_Show_Event = function () { console.log('cmd=显示窗口\\r\\n'); }; 1"));
        for (const char* keys : c.initialise)
            consoleCommand(QStringLiteral("cmd=初始化\r\n") + QString::fromUtf8(keys));
        QGuiApplication::sync();
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(other.mapped(form->winId()));

        switch (c.shownBy) {
        case ShownBy::WindowCommand: consoleCommand(QStringLiteral("cmd=显示窗口\r\n")); break;
        case ShownBy::TrayMenuThroughThePage: form->trayIcon().contextMenu()->actions().first()->trigger(); break;
        case ShownBy::TrayDoubleClick: Q_EMIT form->findChild<TextTrayIcon*>()->doubleClicked(); break;
        case ShownBy::InitialiseShowMainForm: consoleCommand(QStringLiteral("cmd=初始化\r\nShowMainForm=1\r\n")); break;
        }
        ASSERT_TRUE(waitUntil([&] { return form->isVisible(); }));
        QGuiApplication::sync();
        EXPECT_TRUE(other.mapped(form->winId()));
        // Minimised is read from the hints a window manager gets: with none
        // running here, Qt never hears an earlier minimise request answered.
        EXPECT_EQ(form->isMaximized(), c.maximized);
        EXPECT_EQ(other.iconic(form->winId()), c.minimized);
        EXPECT_EQ(other.hasNetWmState(form->winId(), "_NET_WM_STATE_MAXIMIZED_VERT"), c.maximized);
        EXPECT_EQ(other.hasNetWmState(form->winId(), "_NET_WM_STATE_MAXIMIZED_HORZ"), c.maximized);
        form.reset();
    }
}
