// "AppIn_Create", "AppIn_Hand_Get", "AppIn_WinSize_Set", "AppIn_WinMax_Set" and
// "AppIn_Close" with real programs on the test's own X display, and the
// registered message's answers; answered through a recording bridge.

#include "commands/windows/ProbeWindows.h"
#include "support/DeliveredValue.h"
#include "bridge/ScriptBridge.h"
#include "commands/NativeWindows.h"
#include "commands/windows/ForeignWindowCommands.h"
#include "doubles/RecordingScriptTarget.h"
#include "platform/x11/WindowMessages.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

using namespace probe_windows;
using test_support::waitUntil;

namespace {

// The main window and its browser area, as the host gives them to the family.
struct TestWindows : NativeWindows {
    // The main window and its browser area as native X windows the commands can reparent into.
    QWidget main;
    QWidget* area = new QWidget(&main);

    // Shown at construction, so both widgets have real X windows before any command uses them.
    TestWindows()
    {
        main.resize(640, 480);
        // The area starts at 10,20 and is 500×400; maximize later fills exactly this size.
        area->setGeometry(10, 20, 500, 400);
        main.show();
    }
    unsigned long mainWindow() override { return main.winId(); }
    unsigned long browserArea() override { return area->winId(); }
};

class ForeignWindows : public ::testing::Test {
protected:
    QTemporaryDir folder;
    TestWindows windows;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    // Declared after bridge and windows, which make() uses, so both exist when this initializer
    // runs; tests needing another wait replace it.
    std::unique_ptr<ForeignWindowCommands> commands = make(EmbeddedProgram::kWindowWait);
    probe_windows::Display display;
    // Process ids of every program started, signalled in TearDown.
    std::vector<pid_t> started;

    std::unique_ptr<ForeignWindowCommands> make(std::chrono::milliseconds windowWait)
    {
        return std::make_unique<ForeignWindowCommands>(bridge, windows, "/", windowWait);
    }

    void TearDown() override
    {
        // commands goes first, so its own shutdown runs before the remaining processes get
        // SIGTERM.
        commands.reset();
        for (const pid_t pid : started)
            kill(pid, SIGTERM);
    }

    QString report(const char* name) const { return folder.filePath(name); }

    // The probe's command line: its path, the report file it writes to, then any options.
    std::string probe(const QString& reportFile, const std::string& options = {}) const
    {
        return probePath() + " " + reportFile.toStdString() + (options.empty() ? "" : " " + options);
    }

    static ConsoleMessage message(const std::string& text) { return ConsoleMessage{text}; }

    // Runs "AppIn_Create" and returns what the page received, if anything.
    std::optional<delivered::Delivery> create(const std::string& appPath, bool withReturn = true)
    {
        // Clears earlier scripts so read() sees only this command's answer.
        target.scripts.clear();
        // Without return the variable and return lines are left out entirely.
        commands->create(message("cmd=AppIn_Create\r\nAppPath=" + appPath + "\r\n" +
                                 (withReturn ? "variable=v\r\nreturn=got([val])\r\n" : "")));
        // Records a process only when it is new; a refused create keeps the same id, which is not
        // added twice.
        if (const pid_t pid = commands->embedded().processId(); pid && (started.empty() || started.back() != pid))
            started.push_back(pid);
        // Empty when the command delivered nothing to the page.
        return delivered::read(target.scripts);
    }

    std::optional<delivered::Delivery> handGet()
    {
        target.scripts.clear();
        commands->findWindowAgain(message("cmd=AppIn_Hand_Get\r\nvariable=v\r\nreturn=got([val])\r\n"));
        return delivered::read(target.scripts);
    }

    QRect geometry() const { return display.geometry(commands->embedded().window()); }
};

}  // namespace

TEST_F(ForeignWindows, HandGetBeforeAnyCreateAnswersZero)
{
    const auto answer = handGet();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value, QStringLiteral("0"));
    // The return script gets the variable name in place of [val]; the value is delivered beside
    // it.
    EXPECT_EQ(answer->callback, QStringLiteral("got(v)"));
}

TEST_F(ForeignWindows, TheProgramsWindowBecomesAChildOfTheBrowserAreaWhereItStood)
{
    const QString first = report("first");
    const auto answer = create(probe(first));
    ASSERT_TRUE(answer);
    // The probe writes its own window id to the report file; a nonzero id means the window exists.
    ASSERT_TRUE(waitUntil([&] { return reportedWindow(first) != 0; }));
    const unsigned long window = reportedWindow(first);
    EXPECT_EQ(answer->value, QString::number(window));
    EXPECT_EQ(commands->embedded().window(), window);
    EXPECT_EQ(display.parentOf(window), windows.browserArea());
    // Reparenting keeps the window where it stood, 30,40, and its 200×150 size.
    EXPECT_EQ(geometry(), QRect(30, 40, 200, 150));
    EXPECT_TRUE(display.viewable(window));

    // Moved, keeping its size whatever "cx" and "cy" say; invalid numbers count as 0.
    commands->move(message("cmd=AppIn_WinSize_Set\r\nx=15\r\ny=25\r\ncx=400\r\ncy=300\r\n"));
    EXPECT_EQ(geometry(), QRect(15, 25, 200, 150));
    commands->move(message("cmd=AppIn_WinSize_Set\r\nx=abc\r\ny=\r\n"));
    EXPECT_EQ(geometry(), QRect(0, 0, 200, 150));
    // Maximize fills the browser area: 500×400 from TestWindows.
    commands->maximize();
    EXPECT_EQ(geometry(), QRect(0, 0, 500, 400));

    // Looking again finds the embedded window, which is no top-level window any more.
    const auto again = handGet();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value, QString::number(window));
}

TEST_F(ForeignWindows, ASecondCreateAnswersMinusOneAndStartsNothingUntilClose)
{
    const QString first = report("first");
    ASSERT_TRUE(create(probe(first)));
    const pid_t firstProcess = commands->embedded().processId();
    // With or without return a second create answers -1; without return the callback is empty but
    // the value is still delivered.
    for (const bool withReturn : {true, false}) {
        const auto answer = create(probe(report("second")), withReturn);
        ASSERT_TRUE(answer) << withReturn;
        EXPECT_EQ(answer->value, QStringLiteral("-1"));
        EXPECT_EQ(answer->callback, withReturn ? QStringLiteral("got(v)") : QString());
        EXPECT_EQ(commands->embedded().processId(), firstProcess);
    }

    // Close forgets the window but keeps the process id until a new create replaces it.
    commands->close();
    EXPECT_EQ(commands->embedded().window(), 0ul);
    EXPECT_EQ(commands->embedded().processId(), firstProcess);
    // The probe reports that it was asked to close.
    EXPECT_TRUE(waitUntil([&] { return reportsClosed(first); }));
    // Nothing is embedded: these do nothing.
    commands->move(message("cmd=AppIn_WinSize_Set\r\nx=5\r\ny=5\r\n"));
    commands->maximize();
    commands->close();

    const QString third = report("third");
    const auto answer = create(probe(third));
    ASSERT_TRUE(answer);
    // After close a new create is allowed and starts a different process.
    EXPECT_NE(commands->embedded().processId(), firstProcess);
    ASSERT_TRUE(waitUntil([&] { return reportedWindow(third) != 0; }));
    EXPECT_EQ(answer->value, QString::number(reportedWindow(third)));
}

TEST_F(ForeignWindows, WithoutReturnTheProgramIsStillEmbeddedAndNothingIsAnswered)
{
    const QString first = report("first");
    // No answer is delivered and no script was sent, yet the program is embedded all the same.
    EXPECT_FALSE(create(probe(first), false));
    EXPECT_TRUE(target.scripts.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return reportedWindow(first) != 0; }));
    EXPECT_EQ(commands->embedded().window(), reportedWindow(first));
    EXPECT_EQ(display.parentOf(reportedWindow(first)), windows.browserArea());
}

TEST_F(ForeignWindows, ProgramsThatCannotBeEmbeddedAnswerZero)
{
    const struct {
        const char* name;
        std::string appPath;
        bool withReturn;
        bool startsAProcess;
    } cases[] = {
        {"an empty AppPath without return does nothing at all", "", false, false},
        {"an empty AppPath with return answers 0", "", true, false},
        {"a program that does not exist answers 0", "/no/such/program", true, false},
        {"a program that ends without a window answers 0", "/bin/true", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh commands object per case, so an earlier embedding cannot make create answer -1.
        commands = make(EmbeddedProgram::kWindowWait);
        const auto answer = create(c.appPath, c.withReturn);
        EXPECT_EQ(answer.has_value(), c.withReturn);
        if (answer) {
            EXPECT_EQ(answer->value, QStringLiteral("0"));
        }
        EXPECT_EQ(commands->embedded().window(), 0ul);
        // /bin/true starts a process that ends without a window, so a process id is kept though
        // the answer is 0.
        EXPECT_EQ(commands->embedded().processId() != 0, c.startsAProcess);
    }
}

TEST_F(ForeignWindows, AWindowShownAfterTheWaitIsFoundByHandGetAndNotEmbedded)
{
    // A 100 ms wait, far shorter than the time before the signal below lets the probe show its
    // window.
    commands = make(std::chrono::milliseconds(100));
    const QString late = report("late");
    const auto answer = create(probe(late, "--on-signal --at 70 80"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value, QStringLiteral("0"));
    // The process was started even though no window was found within the wait.
    const pid_t process = commands->embedded().processId();
    ASSERT_NE(process, 0);
    EXPECT_EQ(commands->embedded().window(), 0ul);

    // SIGUSR1 releases the probe held back by --on-signal.
    kill(process, SIGUSR1);
    ASSERT_TRUE(waitUntil([&] { return reportedWindow(late) != 0; }));
    const auto found = handGet();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, QString::number(reportedWindow(late)));
    // Found again but never embedded, so it stays a child of the root window.
    EXPECT_EQ(display.parentOf(reportedWindow(late)), display.root());
    // Placed on the screen, as it was never embedded.
    commands->move(message("cmd=AppIn_WinSize_Set\r\nx=50\r\ny=60\r\n"));
    // Moved in screen coordinates, keeping its 200×150 size.
    EXPECT_EQ(geometry(), QRect(50, 60, 200, 150));
}

// A program that shows no window keeps the host waiting for it, but not still:
// the page and the till's other work go on, and a second program waits its turn.
TEST_F(ForeignWindows, TheWaitForAWindowLetsEventsRunAndRefusesASecondProgram)
{
    // A 3000 ms wait, long enough for the timer below to fire inside it.
    commands = make(std::chrono::milliseconds(3000));
    const QString second = report("second");
    bool createReturned = false;
    bool ranDuringTheWait = false;
    std::optional<delivered::Delivery> secondAnswer;
    // Fires during the first create's wait; ranDuringTheWait is true only if that create has not
    // yet returned.
    QTimer::singleShot(100, [&] {
        ranDuringTheWait = !createReturned;
        // Swaps the scripts aside so the second answer is read alone, then puts the first create's
        // scripts back.
        const QStringList before = std::exchange(target.scripts, {});
        commands->create(
            message("cmd=AppIn_Create\r\nAppPath=" + probe(second) + "\r\nvariable=w\r\nreturn=got([val])\r\n"));
        secondAnswer = delivered::read(std::exchange(target.scripts, before));
    });
    // /bin/sleep shows no window, so this create waits its full three seconds and answers 0.
    const auto answer = create("/bin/sleep 30");
    createReturned = true;
    EXPECT_TRUE(ranDuringTheWait);
    ASSERT_TRUE(secondAnswer);
    EXPECT_EQ(secondAnswer->value, QStringLiteral("-1"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value, QStringLiteral("0"));
    // The tracked program is still the first: the second never started.
    ASSERT_EQ(started.size(), 1u);
    // The second probe never wrote its report within half a second.
    EXPECT_FALSE(waitUntil([&] { return QFileInfo::exists(second); }, std::chrono::milliseconds(500)));
}

TEST_F(ForeignWindows, WindowsAreFoundByTheirProcessEvenWithoutNetWmPidAndPastHelperWindows)
{
    for (const char* options : {"--no-pid --helpers", "--helpers"}) {
        SCOPED_TRACE(options);
        commands = make(EmbeddedProgram::kWindowWait);
        // options[2] is 'n' only for "--no-pid --helpers", whose third character starts "no-pid".
        const QString file = report(options[2] == 'n' ? "no-pid" : "helpers");
        const auto answer = create(probe(file, options));
        ASSERT_TRUE(answer);
        ASSERT_TRUE(waitUntil([&] { return reportedWindow(file) != 0; }));
        EXPECT_EQ(answer->value, QString::number(reportedWindow(file)));
    }
}

TEST_F(ForeignWindows, TheEmbeddedProgramOutlivesTheHost)
{
    // A host that ends in the ordinary way hands the window back.
    const QString kept = report("kept");
    ASSERT_TRUE(create(probe(kept)));
    const unsigned long window = commands->embedded().window();
    ASSERT_NE(window, 0ul);
    // Destroying commands hands the window back to the root, where it stays viewable.
    commands.reset();
    EXPECT_EQ(display.parentOf(window), display.root());
    EXPECT_TRUE(display.viewable(window));

    // A host that is killed leaves it to the X server to hand the window back.
    const QString orphan = report("orphan");
    QProcess host;
    // Starts the separate embedding host, which prints "<window> <process id>" once it has
    // embedded the probe.
    host.start(QCoreApplication::applicationDirPath() + "/embedding_host_probe",
               {QString::fromStdString(probe(orphan))});
    ASSERT_TRUE(host.waitForReadyRead(20000));
    const QStringList printed = QString::fromUtf8(host.readAll()).split(' ');
    ASSERT_EQ(printed.size(), 2);
    const unsigned long orphanWindow = printed[0].toULong();
    // The embedded probe's process goes into started, so TearDown ends it.
    started.push_back(printed[1].trimmed().toInt());
    ASSERT_NE(orphanWindow, 0ul);
    // Still embedded while that host is alive.
    EXPECT_NE(display.parentOf(orphanWindow), display.root());
    host.kill();
    ASSERT_TRUE(host.waitForFinished(20000));
    // After the kill the X server reparents the window to the root, which can take a moment, hence
    // the waits.
    EXPECT_TRUE(waitUntil([&] { return display.parentOf(orphanWindow) == display.root(); }));
    EXPECT_TRUE(waitUntil([&] { return display.viewable(orphanWindow); }));
    // Neither program was asked to close: both outlived their hosts.
    EXPECT_FALSE(reportsClosed(orphan));
    EXPECT_FALSE(reportsClosed(kept));
}

TEST_F(ForeignWindows, TheCloseSequenceAsksTheEmbeddedWindowToClose)
{
    const QString file = report("closing");
    ASSERT_TRUE(create(probe(file)));
    // The shutdown sequence asks the embedded window to close.
    commands->endingEveryProcess();
    EXPECT_TRUE(waitUntil([&] { return reportsClosed(file); }));
}

TEST_F(ForeignWindows, RegisteredMessagesAnswerTheirIdentifierWhenAsked)
{
    const auto registered = [&](const std::string& keys) {
        target.scripts.clear();
        commands->registerMessage(message("cmd=RegisterWindowMessage\r\n" + keys));
        return delivered::read(target.scripts);
    };
    // The expected id is the X registration of the same name, so the two must agree.
    const uint32_t expected = x11_messages::RegisterMessage("till.test.ping");
    ASSERT_NE(expected, 0u);
    const auto answer = registered(
        "mes_id=till.test.ping\r\nWndProc=seen([val])\r\nvariable=v\r\nreturn=got([val])\r\n");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value, QString::number(expected));
    EXPECT_EQ(commands->registered().id(), expected);
    // Without return nothing is delivered.
    EXPECT_FALSE(registered("mes_id=till.test.ping\r\n"));

    target.scripts.clear();
    commands->messageId(message("cmd=GetWindowMessageId\r\nreturn=got([val])\r\n"));
    const auto id = delivered::read(target.scripts);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->value, QString::number(expected));

    // An empty mes_id answers 0 and clears the registered id.
    const auto empty = registered("mes_id=\r\nreturn=got([val])\r\n");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->value, QStringLiteral("0"));
    EXPECT_EQ(commands->registered().id(), 0u);
}

// Under a name the display already uses, the main window would swallow what
// the window manager sends: its close requests and pings.
TEST_F(ForeignWindows, NamesTheDisplayAlreadyUsesAreRefused)
{
    commands->startUp();
    const auto registered = [&](const std::string& name) {
        target.scripts.clear();
        commands->registerMessage(message("cmd=RegisterWindowMessage\r\nmes_id=" + name +
                                          "\r\nWndProc=seen([val])\r\nvariable=v\r\nreturn=got([val])\r\n"));
        return delivered::read(target.scripts);
    };
    // Names already used by X, the window manager, XEmbed, drag and drop and selections all answer
    // 0 and leave no id registered.
    for (const char* name : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "_NET_ACTIVE_WINDOW",
                             "_XEMBED", "XdndEnter", "CLIPBOARD", "MANAGER", "TARGETS", "PRIMARY", "STRING"}) {
        const auto answer = registered(name);
        ASSERT_TRUE(answer) << name;
        EXPECT_EQ(answer->value, QStringLiteral("0")) << name;
        EXPECT_EQ(commands->registered().id(), 0u) << name;
    }
    // Names of the page's own, even ones that look alike, register as before.
    for (const char* name : {"till.test.ping", "wm_protocols", "MY_WM_PROTOCOLS"}) {
        // Lowercase or prefixed look-alikes are not refused and register normally.
        const auto answer = registered(name);
        ASSERT_TRUE(answer) << name;
        EXPECT_EQ(answer->value, QString::number(x11_messages::RegisterMessage(name))) << name;
        EXPECT_NE(commands->registered().id(), 0u) << name;
    }

    // After an attempt on WM_PROTOCOLS the window manager's close request still reaches the window.
    registered("WM_PROTOCOLS");
    target.scripts.clear();
    ASSERT_TRUE(x11_messages::postCloseRequest(windows.main.winId()));
    EXPECT_TRUE(waitUntil([&] { return !windows.main.isVisible(); }));
    EXPECT_TRUE(target.scripts.isEmpty()) << target.scripts.join('\n').toStdString();
}
