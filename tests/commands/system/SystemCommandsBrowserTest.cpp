// The process, registry and file commands driven by a real page in the main
// window, with the answers read back from the page; and the debug console's
// shortcut on that window.

#include "bridge/ConsoleChannel.h"
#include "doubles/RecordingDialogs.h"
#include "host/MainWindow.h"
#include "platform/browser/BrowserPage.h"
#include "support/BrowserHarness.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>
#include <unistd.h>

using namespace test_support;

namespace {

// A JavaScript string literal holding `text`.
QString jsString(QString text)
{
    // Backslashes are doubled first, so the backslashes added next for quotes and line breaks are
    // not doubled again; for example a"b becomes "a\"b". CR and LF become two-character escapes,
    // so the literal stays on one line of script.
    text.replace("\\", "\\\\").replace("\"", "\\\"").replace("\r", "\\r").replace("\n", "\\n");
    return "\"" + text + "\"";
}

// The shop's token check, accepting one token.
class TokenCheckService {
public:
    // Base URL of the local server. SetUp writes it into the start page, so the window's token
    // check reaches this server.
    std::string base() const { return server_.base(); }

private:
    // Answers code=1 only when the token parameter is exactly "support" and code=0 for any other
    // token or none. The console tests depend on "wrong" being refused and "support" being
    // accepted.
    LocalHttpServer server_{[](httplib::Server& s) {
        s.Get("/token_check.php", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("token") == "support" ? "code=1\r\n" : "code=0\r\n", "text/plain");
        });
    }};
};

// Each test gets fresh program, temp and work folders, a window built from them, and a counter
// that takes the place of quitting the process.
class SystemCommandsInPage : public ::testing::Test {
protected:
    // Declared before the window, so the server exists when SetUp reads its base and is destroyed
    // after the window, because members are destroyed in reverse order.
    TokenCheckService tokenCheck;
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QTemporaryDir workDir;
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    // Bumped by the quitApplication hook that SetUp installs, so APP_Terminate can be seen without
    // ending the test program.
    int quits = 0;
    std::unique_ptr<MainWindow> form;
    // Captured when the fixture is built, so TearDown can undo any chdir a test sends; the working
    // folder belongs to the whole process.
    QString startFolder = QDir::currentPath();

    void SetUp() override
    {
        writeStartPage(programDir, "page.html", "服务地址=" + tokenCheck.base() + "\r\n");
        MainWindow::Environment env = testWindowEnvironment(programDir, tempDir, dialogs);
        env.quitApplication = [this] { ++quits; };
        // Registry values go to a file in the test's own work folder, so every test starts with an
        // empty store.
        env.registryStorePath = workDir.filePath("registry.db").toStdString();
        form = std::make_unique<MainWindow>(env);
        form->show();
        // The page defines record() once its script has run. Commands sent before that would have
        // nowhere to put their answers.
        ASSERT_TRUE(waitUntil([&] { return evaluate(form->page(), "typeof record === 'function'").toBool(); }));
    }

    void TearDown() override
    {
        // The window goes first, before the folder is restored and before the temporary folders it
        // uses are removed.
        form.reset();
        QDir::setCurrent(startFolder);
    }

    QVariant page(const QString& script) { return evaluate(form->page(), script); }

    // The window's action for the debug console, found by its shortcut.
    QAction* debugConsoleAction() const
    {
        // The same keys the keyboard test presses, so finding the action here and pressing the
        // keys there test one binding.
        const QKeySequence consoleKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_F12);
        for (QAction* action : form->actions())
            if (action->shortcut() == consoleKeys)
                return action;
        // Null when no action has the shortcut; every caller asserts on the result before using
        // it.
        return nullptr;
    }

    // The page logs a command (key, value pairs in order, each line ended by CR
    // LF, the answer going to record()) and waits for its answer.
    QString call(const QList<QPair<QString, QString>>& keys)
    {
        // The next record() call appends its answer at this index, so an earlier answer is never
        // taken for this one.
        const int before = page("calls.length").toInt();
        QString text;
        for (const auto& [key, value] : keys)
            text += key + "=" + value + "\r\n";
        // The return key names the script run with the answer in place of [val]; here it appends
        // the answer to calls.
        text += "return=record([val])\r\n";
        // Commands reach the window as console messages of the page, which is why the text is
        // logged and not returned.
        page("console.log(" + jsString(text) + ")");
        // After a timeout a marker text is returned, so the expectation shows a readable mismatch.
        if (!waitForPage(form->page(), "calls.length > " + QString::number(before)))
            return QStringLiteral("<no answer>");
        return page("calls[" + QString::number(before) + "]").toString();
    }
};

}  // namespace

TEST_F(SystemCommandsInPage, CmdOutputArrivesEscapedInThePageVariable)
{
    // printf writes a, LF, b, LF; the answer shows each line end as the literal text \r\n. The
    // same escaped text is stored in the page variable named by "variable".
    EXPECT_EQ(call({{"cmd", "cmd"}, {"command_line", "printf a\\nb\\n"}, {"variable", "out"}}),
              QStringLiteral("a\\r\\nb\\r\\n"));
    EXPECT_EQ(page("out").toString(), QStringLiteral("a\\r\\nb\\r\\n"));
    // A program that cannot be started answers -1.
    EXPECT_EQ(call({{"cmd", "cmd"}, {"command_line", "no-such-program-anywhere"}}), QStringLiteral("-1"));
    // "CMD" is no command: nothing answers.
    page("console.log(" + jsString("cmd=CMD\r\ncommand_line=echo x\r\nreturn=record('ran')\r\n") + ")");
    // This answer proves the channel still works after the upper-case name. The check after it
    // proves that the "ran" answer never came.
    EXPECT_EQ(call({{"cmd", "cmd"}, {"command_line", "echo after"}}), QStringLiteral("after\\r\\n"));
    EXPECT_FALSE(page("calls.includes('ran')").toBool());
}

TEST_F(SystemCommandsInPage, FilesAndRegistryValuesRoundTrip)
{
    const QString file = workDir.filePath(QStringLiteral("收银.txt"));
    // #13#10 in the content is written as CR LF, while quotes and the backslash pass through
    // unchanged, as the read two lines down shows.
    EXPECT_EQ(call({{"cmd", "写入文件"}, {"file", file}, {"content", "第一行#13#10\"二\" \\"}}),
              QStringLiteral("success"));
    // An existing file is never replaced.
    EXPECT_EQ(call({{"cmd", "写入文件"}, {"file", file}, {"content", "x"}}), QStringLiteral("file already exists"));
    EXPECT_EQ(call({{"cmd", "读取文件"}, {"file", file}}), QStringLiteral("第一行\r\n\"二\" \\"));
    EXPECT_EQ(call({{"cmd", "读取文件"}, {"file", file + ".missing"}}), QStringLiteral("file does not exist"));

    EXPECT_EQ(call({{"cmd", "reg_Write"}, {"key", "SOFTWARE\\Quillmoor"}, {"name", "终端"}, {"val", "a#13#10b"}}),
              QStringLiteral("1"));
    // The key path is found whatever its case, and the #13#10 stored by the write comes back as CR
    // LF.
    EXPECT_EQ(call({{"cmd", "reg_Read"}, {"key", "software\\quillmoor"}, {"name", "终端"}}), QStringLiteral("a\r\nb"));
    EXPECT_EQ(call({{"cmd", "reg_Del"}, {"key", "SOFTWARE\\Quillmoor"}, {"name", "终端"}}), QStringLiteral("1"));
    // Reading a value that has been deleted answers empty text, not an error text.
    EXPECT_EQ(call({{"cmd", "reg_Read"}, {"key", "SOFTWARE\\Quillmoor"}, {"name", "终端"}}), QString());
    // reg_DelKey removes sub_key under key. After that, deleting a value under the removed key
    // answers empty text instead of 1.
    EXPECT_EQ(call({{"cmd", "reg_DelKey"}, {"key", "SOFTWARE"}, {"sub_key", "Quillmoor"}}), QStringLiteral("1"));
    EXPECT_EQ(call({{"cmd", "reg_Del"}, {"key", "SOFTWARE\\Quillmoor"}, {"name", "x"}}), QString());
}

TEST_F(SystemCommandsInPage, ChdirMovesWhereRelativeFilesAndCommandLinesStart)
{
    // The canonical path is used because chdir and pwd both report the resolved folder, which can
    // differ from the temporary path when that path goes through a symbolic link.
    const QString folder = QDir(workDir.path()).canonicalPath();
    EXPECT_EQ(call({{"cmd", "chdir"}, {"dir", folder}}), folder);
    EXPECT_EQ(call({{"cmd", "写入文件"}, {"file", "relative.txt"}, {"content", "r"}}), QStringLiteral("success"));
    EXPECT_TRUE(QFile::exists(workDir.filePath("relative.txt")));
    // The shell started by the cmd command inherits the folder chosen by chdir.
    EXPECT_EQ(call({{"cmd", "cmd"}, {"command_line", "pwd"}}), folder + "\\r\\n");
    // Without a dir, chdir goes back to the program folder and answers it.
    EXPECT_EQ(call({{"cmd", "chdir"}}), QDir(programDir.path()).canonicalPath());
}

TEST_F(SystemCommandsInPage, MutexAndTerminate)
{
    // The process id makes the mutex name unique to this run, so another test program running at
    // the same time does not hold it.
    const QString id = "till-browser-" + QString::number(getpid());
    // The first APP_Mutex claims the name and records no answer.
    page("console.log(" + jsString("cmd=APP_Mutex\r\nMutex_Id=" + id + "\r\nTip=已打开\r\nreturn=record('first')\r\n") +
         ")");
    // A second claim on the held name answers 1 and shows its own Tip, not the first one's, as an
    // error titled 系统提示.
    EXPECT_EQ(call({{"cmd", "APP_Mutex"}, {"Mutex_Id", id}, {"Tip", "收银台已打开"}}), QStringLiteral("1"));
    EXPECT_EQ(page("calls.length").toInt(), 1);  // the first request got nothing
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("收银台已打开"));
    EXPECT_EQ(dialogs->messages[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(dialogs->messages[0].icon, Dialogs::Icon::Error);

    // APP_Terminate calls the quitApplication hook, counted here, instead of closing the window.
    page("console.log(" + jsString("cmd=APP_Terminate\r\n") + ")");
    EXPECT_TRUE(waitUntil([&] { return quits == 1; }));
    EXPECT_TRUE(form->isVisible());  // no close sequence ran
}

TEST_F(SystemCommandsInPage, CtrlShiftF12AsksForTheDebugToken)
{
    QAction* action = debugConsoleAction();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("Console"));
    EXPECT_TRUE(action->isEnabled());
    // The window must have focus, or the key click never reaches its shortcut.
    ASSERT_TRUE(test_support::focusWindow(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    // One prompt with no messages shows that a cancelled prompt produces neither the token check
    // nor the 无效Token message.
    ASSERT_EQ(dialogs->inputs.size(), 1u);  // cancelled: no answer queued, so no request either
    EXPECT_EQ(dialogs->inputs[0].caption, QStringLiteral("程序调试"));
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(SystemCommandsInPage, AnAcceptedTokenOpensTheDeveloperTools)
{
    // The developer tools open as a top-level web view titled Console. This check is true only if
    // such a widget exists and is shown.
    auto devToolsShown = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QWebEngineView*>(widget) && widget->windowTitle() == QStringLiteral("Console"))
                return widget->isVisible();
        return false;
    };
    ASSERT_TRUE(debugConsoleAction());
    // The next input prompt returns this queued answer. The token service refuses "wrong", so
    // exactly one 无效Token message follows.
    dialogs->inputAnswers.push_back(QStringLiteral("wrong"));
    debugConsoleAction()->trigger();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("无效Token"));
    EXPECT_FALSE(devToolsShown());

    // "support" is accepted. The message count stays at 1, so success adds no message, and the
    // tools become visible.
    dialogs->inputAnswers.push_back(QStringLiteral("support"));
    debugConsoleAction()->trigger();
    EXPECT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(devToolsShown());
}

// Kept last in this program: ending a running application also ends its
// application-wide event loop state for the tests after it.
TEST_F(SystemCommandsInPage, TerminateEndsTheRunningApplicationWithoutTheCloseSequence)
{
    // The fixture's window is destroyed first, so the only MainWindow is the one that uses the
    // process's real quit hook.
    form.reset();
    MainWindow::Environment env = testWindowEnvironment(programDir, tempDir, dialogs);
    env.quitApplication = MainWindow::Environment::forThisProcess().quitApplication;  // the host's own
    form = std::make_unique<MainWindow>(env);
    form->show();
    ASSERT_TRUE(waitUntil([&] { return evaluate(form->page(), "typeof record === 'function'").toBool(); }));
    form->state().window.closeAction = "caNone";  // a close would be refused and keep the host running
    form->state().window.closeScript = "closing([val])";

    // After 10 s this timer ends the loop with exit code 3, so a terminate that never quits fails
    // the test instead of hanging it.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    giveUp.start(10000);
    // A zero-delay timer runs the command only after QApplication::exec below has started the loop
    // that the quit must end.
    QTimer::singleShot(0, form.get(), [&] { form->page().runJavaScript("console.log('cmd=APP_Terminate\\r\\n')"); });
    // The return value is 0 only when the terminate command ended the loop; a timeout gives 3.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(form->isVisible());
    // The page variable tmp_CloseAction is still undefined after the loop ends.
    EXPECT_EQ(page("typeof tmp_CloseAction").toString(), QStringLiteral("undefined"));
}
