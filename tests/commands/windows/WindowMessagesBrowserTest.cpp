// Registered window messages between two hosts with real pages, the program
// embedded in a real browser area, and the close sequence's request to it.

#include "commands/windows/ProbeWindows.h"
#include "bridge/ConsoleChannel.h"
#include "doubles/RecordingDialogs.h"
#include "host/MainWindow.h"
#include "host/StartupPanel.h"
#include "platform/browser/BrowserPage.h"
#include "platform/x11/WindowMessages.h"
#include "support/BrowserHarness.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

using namespace test_support;
using namespace probe_windows;

namespace {

// One host per instance, each with its own temporary program and temp directories. Process kills
// are only recorded in killed. The lambda captures this, so a Host must stay where it was built.
struct Host {
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    std::vector<std::string> killed;
    std::unique_ptr<MainWindow> form;

    Host()
    {
        writeStartPage(programDir, "page.html");
        MainWindow::Environment env = testWindowEnvironment(programDir, tempDir, std::make_shared<RecordingDialogs>());
        env.killProcesses = [this](const std::string& exe) { killed.push_back(exe); };
        form = std::make_unique<MainWindow>(env);
        form->show();
        // Waits until the start page has defined record, so that commands calling back into the
        // page find it.
        EXPECT_TRUE(waitUntil([&] { return evaluate(form->page(), "typeof record === 'function'").toBool(); }));
        // Each answer([val]) return script pushes its value onto answers. A test can then wait on
        // answers.length and read the entries in order. The trailing 1 gives the script a plain
        // result.
        page("window.answers = []; window.answer = function (v) { answers.push(v); }; 1");
    }

    // Hands command text straight to the console channel, as if the page had logged it.
    void console(const QString& lines) { form->console().handleConsoleMessage(lines); }
    QVariant page(const QString& script) { return evaluate(form->page(), script); }
    bool pageHas(const QString& script) { return waitForPage(form->page(), script); }
    unsigned long window() const { return form->winId(); }
};

}  // namespace

TEST(WindowMessagesInPages, TwoHostsShareTheIdentifierAndEveryPageHearsTheBroadcast)
{
    Host sender, other;
    probe_windows::Display listener;
    listener.createWindow();
    const QString registration = QStringLiteral("cmd=RegisterWindowMessage\r\nmes_id=till.test.shared\r\n"
                                                "WndProc=record([val])\r\nvariable=v\r\nreturn=answer([val])\r\n");
    sender.console(registration);
    other.console(registration);
    ASSERT_TRUE(sender.pageHas("answers.length === 1"));
    ASSERT_TRUE(other.pageHas("answers.length === 1"));
    // The identifier both hosts report must be the atom the X server holds for the name, as an
    // unrelated client sees it.
    const QString id = QString::number(listener.atom("till.test.shared"));
    EXPECT_EQ(sender.page("answers[0]").toString(), id);
    EXPECT_EQ(other.page("answers[0]").toString(), id);
    sender.console(QStringLiteral("cmd=GetWindowMessageId\r\nreturn=answer([val])\r\n"));
    ASSERT_TRUE(sender.pageHas("answers.length === 2"));
    EXPECT_EQ(sender.page("answers[1]").toString(), id);

    // Both pages record the message through their WndProc. The listener sees it with the sender's
    // window in the first data word and 0 in the second.
    sender.console("cmd=SendWindowMessage\r\nmes_id=" + id + "\r\n");
    ASSERT_TRUE(sender.pageHas("calls.length === 1"));
    ASSERT_TRUE(other.pageHas("calls.length === 1"));
    EXPECT_EQ(sender.page("calls[0]").toString(), id);
    EXPECT_EQ(other.page("tmp_WndProc_id").toString(), id);
    const std::optional<ReceivedMessage> heard = listener.nextMessage();
    ASSERT_TRUE(heard);
    EXPECT_EQ(QString::number(heard->type), id);
    EXPECT_EQ(static_cast<unsigned long>(heard->first), sender.window());
    EXPECT_EQ(heard->second, 0);

    // The other way round; the sender's own window handled its message once only.
    other.console("cmd=SendWindowMessage\r\nmes_id=" + id + "\r\n");
    // Waiting for at least two and then requiring exactly two catches a page that handled the
    // message twice.
    ASSERT_TRUE(sender.pageHas("calls.length >= 2"));
    ASSERT_TRUE(other.pageHas("calls.length >= 2"));
    EXPECT_EQ(sender.page("calls.length").toInt(), 2);
    EXPECT_EQ(other.page("calls.length").toInt(), 2);

    // An identifier that is no integer sends nothing: the listener's next message is the one after it.
    ASSERT_TRUE(listener.nextMessage());
    const unsigned long unrelated = listener.atom("till.test.unrelated");
    sender.console(QStringLiteral("cmd=SendWindowMessage\r\nmes_id=12ab\r\n"));
    // Sent right after the malformed one, so if that one had been broadcast it would arrive first.
    sender.console("cmd=SendWindowMessage\r\nmes_id=" + QString::number(unrelated) + "\r\n");
    const std::optional<ReceivedMessage> after = listener.nextMessage();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->type, unrelated);
}

TEST(WindowMessagesInPages, WithoutWndProcTheMessageIsSwallowedWithoutACallback)
{
    // Which watched client messages reach the ordinary handling after the main window's own.
    std::vector<uint32_t> watched, passedOn;
    unsigned long receiver = 0;
    // The first callback supplies the window to watch, which is 0 until the host exists. The
    // second records the watched types that reach it and returns false, so handling goes on.
    ClientMessageFilter seen([&] { return receiver; },
                             [&](uint32_t type) {
                                 if (std::find(watched.begin(), watched.end(), type) != watched.end())
                                     passedOn.push_back(type);
                                 return false;
                             });  // before the host's own, so it runs after it
    Host host, sender;
    receiver = host.window();
    host.console(QStringLiteral("cmd=RegisterWindowMessage\r\nmes_id=till.test.quiet\r\nWndProc=record([val])\r\n"));
    // Registering the name again without WndProc removes the callback. The message is then
    // swallowed rather than passed on.
    host.console(QStringLiteral("cmd=RegisterWindowMessage\r\nmes_id=till.test.quiet\r\n"));
    const uint32_t registered = x11_messages::RegisterMessage("till.test.quiet");
    const uint32_t unrelated = x11_messages::RegisterMessage("till.test.other");
    watched = {registered, unrelated};
    sender.console("cmd=SendWindowMessage\r\nmes_id=" + QString::number(registered) + "\r\n");
    sender.console("cmd=SendWindowMessage\r\nmes_id=" + QString::number(unrelated) + "\r\n");
    // Both sends come from one client in order. Once the unrelated message has passed, the
    // registered one has already been handled.
    ASSERT_TRUE(waitUntil([&] { return !passedOn.empty(); }));
    EXPECT_EQ(passedOn, std::vector<uint32_t>{unrelated});
    EXPECT_EQ(host.page("calls.length").toInt(), 0);
}

TEST(EmbeddingInThePage, TheProgramLivesInTheBrowserAreaAndIsAskedToCloseWithTheHost)
{
    Host host;
    QTemporaryDir folder;
    const QString report = folder.filePath("report");
    // Starts the probe with its report path. The id of the new window comes back to the page
    // through answer.
    host.console(QString::fromStdString("cmd=AppIn_Create\r\nAppPath=" + probePath() + " " + report.toStdString() +
                                        "\r\nreturn=answer([val])\r\n"));
    ASSERT_TRUE(waitUntil([&] { return reportedWindow(report) != 0; }));
    const unsigned long window = reportedWindow(report);
    ASSERT_TRUE(host.pageHas("answers.length === 1"));
    EXPECT_EQ(host.page("answers[0]").toString(), QString::number(window));
    probe_windows::Display display;
    const QWebEngineView* browser = host.form->findChild<QWebEngineView*>();
    // The embedded window's X parent must be the browser's own native window.
    EXPECT_EQ(display.parentOf(window), static_cast<unsigned long>(browser->winId()));
    // The start-up panel still covers the browser and what is embedded in it.
    EXPECT_TRUE(host.form->startupPanel().isVisible());
    EXPECT_TRUE(display.stackedAbove(host.form->startupPanel().winId(), browser->winId()));
    host.console(QStringLiteral("cmd=AppIn_WinMax_Set\r\n"));
    // X geometry is in device pixels, so the browser's logical size is scaled. For example, 800 by
    // 600 at ratio 2 must give 1600 by 1200 at 0, 0.
    const QSize area = browser->size() * host.form->devicePixelRatio();
    EXPECT_EQ(display.geometry(window), QRect(QPoint(0, 0), area));
    EXPECT_EQ(host.page("1 + 1").toInt(), 2);  // the page goes on working
    // Changing the border buttons, which changes the main window's flags, leaves the program in the browser.
    host.console(QStringLiteral("cmd=初始化\r\nMaximize_hide=1\r\n"));
    // Flushes Qt's pending X requests, so the server's window tree reflects the flag change before
    // it is queried.
    QGuiApplication::sync();
    EXPECT_EQ(display.parentOf(window), static_cast<unsigned long>(browser->winId()));
    EXPECT_TRUE(display.viewable(window));

    // No close action: the embedded program is asked to close, then every process is ended.
    host.form->close();
    // killProcesses only records, so exactly one entry shows that processes were ended once.
    EXPECT_EQ(host.killed.size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return reportsClosed(report); }));
}

TEST(EmbeddingInThePage, OnlyAHostThatEndsEveryProcessAsksTheEmbeddedProgramToClose)
{
    const struct {
        const char* closeAction;
        bool asked;
    } cases[] = {{"", true}, {"caNone", false}, {"caFree", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeAction);
        QTemporaryDir folder;
        const QString report = folder.filePath("report");
        auto host = std::make_unique<Host>();
        // --stay keeps the probe running after the close request, so a later message still reaches
        // it.
        host->console(QString::fromStdString("cmd=AppIn_Create\r\nAppPath=" + probePath() + " " + report.toStdString() +
                                             " --stay\r\n"));
        ASSERT_TRUE(waitUntil([&] { return reportedWindow(report) != 0; }));
        const unsigned long window = reportedWindow(report);
        host->console(QStringLiteral("cmd=初始化\r\nCloseAction=%1\r\n").arg(c.closeAction));
        host->form->close();
        EXPECT_EQ(host->killed.size(), c.asked ? 1u : 0u);
        // The host is destroyed first. Afterwards the probe's window must be back under the root.
        host.reset();
        probe_windows::Display display;
        EXPECT_EQ(display.parentOf(window), display.root());
        // A message sent after the close: what the probe got before it is what the close sent.
        const uint32_t marker = x11_messages::RegisterMessage("till.test.marker");
        ASSERT_TRUE(display.send(window, marker));
        const QString markerLine = QStringLiteral("message %1").arg(marker);
        ASSERT_TRUE(waitUntil([&] { return reportLines(report).contains(markerLine); }));
        const QStringList lines = reportLines(report);
        // Only lines before the marker count, which tells a close request apart from anything that
        // came after the host was gone.
        EXPECT_EQ(lines.mid(0, lines.indexOf(markerLine)).contains(QStringLiteral("closed")), c.asked);
        // With --stay the probe does not end by itself, so it is ended here.
        kill(reportedProcess(report), SIGTERM);
    }
}
