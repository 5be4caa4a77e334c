// The JSON command channel, hotkeys and input panel on the real main window with
// a real page, under Xvfb. Keys are real X key events sent with xdotool to the
// focused window; the page's log shows which scripts the host ran.

#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/LocalCommandServer.h"
#include "common/Codec.h"
#include "doubles/RecordingDialogs.h"
#include "host/HotkeyActions.h"
#include "host/InputPanel.h"
#include "host/MainWindow.h"
#include "host/StartupPanel.h"
#include "platform/browser/BrowserPage.h"
#include "settings/SettingsFile.h"
#include "support/BrowserHarness.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QHostAddress>
#include <QTcpServer>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace test_support;

namespace {

// Records the keys a widget receives.
class KeyLog : public QObject {
public:
    // Key codes in the order they arrived, so a test can compare the exact sequence of presses
    // that reached the widget, repeats included.
    QList<int> keys;
    // Returns false, so every key still goes on to the watched widget; the filter only observes
    // and never swallows an event.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

class TerminalWindow : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    // Shared with the window's environment, so a test can read back every message box the page
    // raised, with its text, caption and icon.
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::unique_ptr<MainWindow> form;

    // More "系统设置" lines for pos.ini, UTF-8.
    virtual std::string moreSettings() { return {}; }

    // The start page and pos.ini must be written before the window is built, since the environment
    // is made from programDir; waiting for record to be a function ensures the page's script has
    // loaded before any test evaluates into it.
    void SetUp() override
    {
        writeStartPage(programDir, "terminal/page.html", moreSettings());
        form = std::make_unique<MainWindow>(testWindowEnvironment(programDir, tempDir, dialogs));
        form->show();
        ASSERT_TRUE(waitUntil([&] { return page("typeof record === 'function'").toBool(); }));
    }

    // Ends the window inside teardown, while the directories and the recording dialogs it was
    // given are still alive.
    void TearDown() override { form.reset(); }

    // Runs the script in the page and returns its last value; tests use it both to query the page
    // and to make it raise dialogs.
    QVariant page(const QString& script) { return evaluate(form->page(), script); }

    // What the cashier types into, reads and clicks.
    QLineEdit* textBox() const { return form->inputPanel().findChild<QLineEdit*>(QStringLiteral("inputBox")); }
    const QLabel* hint() const { return form->inputPanel().findChild<QLabel*>(QStringLiteral("hintLabel")); }
    QWebEngineView* browser() const { return form->findChild<QWebEngineView*>(); }

    // Reads window.log as JSON text; if the page log is missing or not an array the result is
    // simply an empty list.
    QStringList log()
    {
        QStringList entries;
        for (const auto& v : QJsonDocument::fromJson(page("JSON.stringify(window.log)").toString().toUtf8()).array())
            entries << v.toString();
        return entries;
    }

    // Polls for up to ten seconds until the log equals expected exactly, order and count included;
    // on timeout it records the log actually seen, so the failure shows which scripts did run.
    bool waitForLog(const QStringList& expected)
    {
        if (waitUntil([&] { return log() == expected; }, std::chrono::seconds(10)))
            return true;
        ADD_FAILURE() << "page log: " << log().join(" | ").toStdString();
        return false;
    }

    // A command as the page would send it in one dialog.
    void command(const QString& json) { page("alert(" + scriptString("cmd_body=" + json) + ")"); }

    // Gives the main window X focus, so keys sent by xdotool reach it rather than another window.
    void focusWindow() { ASSERT_TRUE(test_support::focusWindow(form.get())); }

    // True once the page element with id 'field' is active and the document itself has focus, so X
    // key events land in that field; waits up to ten seconds.
    bool waitForPageFocus()
    {
        return waitForPage(form->page(),
                           "document.activeElement && document.activeElement.id === 'field' && document.hasFocus()",
                           10000);
    }

    // Shows the panel by command, focuses the window, then waits for the box to hold focus; a key
    // pressed before that would go somewhere else.
    void focusTextBox()
    {
        command(R"j({"cmd":"显示面板"})j");
        focusWindow();
        ASSERT_TRUE(waitUntil([&] { return textBox()->hasFocus(); }, std::chrono::seconds(10)));
    }

    // Real key strokes through the X server, e.g. "F2", "shift+Left", "ctrl+c".
    void press(const QString& keys)
    {
        QProcess xdotool;
        // --clearmodifiers releases any modifiers held at the time, so "F2" is not sent as, say,
        // Ctrl+F2.
        xdotool.start("xdotool", {"key", "--clearmodifiers", keys});
        // A finished xdotool only means the events were sent; whether the window handled them is
        // checked through the page log, see syncKeys.
        ASSERT_TRUE(xdotool.waitForFinished(10000));
    }

    void type(const QString& text)
    {
        QProcess xdotool;
        // A 20 ms delay keeps each character a separate key event, so the change script fires once
        // per character.
        xdotool.start("xdotool", {"type", "--delay", "20", text});
        ASSERT_TRUE(xdotool.waitForFinished(10000));
    }

    // F12 is bound to record('sync'): once that has arrived, every key pressed before it was handled.
    void bindSync()
    {
        // Writes the script straight into the terminal state and reapplies the hotkeys, without
        // sending a 设置热键 command through the page.
        form->state().terminal.hotkeyScripts["K_F12"] = "record('sync')";
        form->hotkeyActions().applyHotkeys();
    }
    // Presses F12 last and waits for the log to equal expectedBefore followed by "sync"; since
    // keys are handled in order, that entry proves every earlier key was handled. The log is then
    // cleared, so each call checks only the keys since the previous one.
    bool syncKeys(QStringList expectedBefore)
    {
        press("F12");
        expectedBefore << "sync";
        const bool ok = waitForLog(expectedBefore);
        page("window.log = []");
        return ok;
    }
};

}  // namespace

// Texts without the command keywords go to the message box under the caption 系统提示 with the
// information icon; confirm answers false and prompt answers null.
TEST_F(TerminalWindow, PlainDialogTextsReachTheMessageBoxAndAreNeverConfirmed)
{
    EXPECT_EQ(page("alert('收银完成'); 'after'").toString(), QStringLiteral("after"));
    EXPECT_EQ(page("String(confirm('确定吗?'))").toString(), QStringLiteral("false"));
    EXPECT_EQ(page("String(prompt('数量', '1'))").toString(), QStringLiteral("null"));
    // "CMD_BEGIN" in capitals is plain text, not the lowercase keyword, and a "cmd_end" with
    // nothing begun still raises a box, with empty text.
    EXPECT_EQ(page("alert('CMD_BEGIN'); alert('cmd_end'); 1").toInt(), 1);
    // One message per dialog call: three plain ones, the capitalised begin and the lone end.
    ASSERT_EQ(dialogs->messages.size(), 5u);
    const QStringList texts = {"收银完成", "确定吗?", "数量", "CMD_BEGIN", ""};
    for (size_t i = 0; i < dialogs->messages.size(); ++i) {
        EXPECT_EQ(dialogs->messages[i].text, texts[int(i)]);
        EXPECT_EQ(dialogs->messages[i].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(dialogs->messages[i].icon, Dialogs::Icon::Information);
    }
}

// The command is split across alert, confirm and prompt: cmd_begin opens, each "cmd_list=" adds
// its rest, and each "cmd_end" runs whatever has been assembled.
TEST_F(TerminalWindow, ChunkedCommandsThroughAllThreeDialogsRunOnEveryEnd)
{
    // The first piece ends inside the keyword "cmd_body=".
    page(R"j(alert("cmd_begin"); confirm("cmd_list=cmd_bo");
             prompt('cmd_list=dy={"cmd":"写ini","节点":"页面","键":"档位","值":"二","获取终端号":"record(\'[val]\')","设置终端号":"T9"}');
             alert("cmd_end"); confirm("cmd_end"); 1)j");
    // Two "T9" entries because both the alert and the confirm "cmd_end" ran the same assembled
    // command; 设置终端号 set the value that [val] then received.
    EXPECT_TRUE(waitForLog({"T9", "T9"}));
    // The 写ini part wrote the key into pos.ini, which holds its text in the code page, hence gbk()
    // on section, key and expected value.
    EXPECT_EQ(SettingsFile(programDir.path().toStdString() + "/pos.ini").readText(gbk("页面"), gbk("档位"), ""),
              gbk("二"));
    // None of the chunk dialogs raised a message box.
    EXPECT_TRUE(dialogs->messages.empty());

    // A single command whose JSON holds "cmd_list=" is only a chunk.
    page(R"j(alert('cmd_body={"获取终端号":"record(\'cmd_list=\')"}'); record('after'); 1)j");
    // The missing record('cmd_list=') entry shows that JSON was not run: the body holding
    // "cmd_list=" only counted as a chunk.
    EXPECT_TRUE(waitForLog({"T9", "T9", "after"}));
    const std::string appended = gbk(R"j({"获取终端号":"record('cmd_list=')"})j");
    // The chunk's JSON, converted to the code page, sits at the tail of the command buffer after
    // the earlier command.
    const std::string& buffer = form->commandBuffer().text();
    ASSERT_GT(buffer.size(), appended.size());
    EXPECT_EQ(buffer.substr(buffer.size() - appended.size()), appended);
}

TEST_F(TerminalWindow, CommandsReachThePanelAndTheWindow)
{
    // A hint that looks like markup is shown as written, not as formatted text.
    command(R"j({"提示":"<b></b>"})j");
    // A rich-text label would render "<b></b>" as nothing; a size hint at least as wide as the
    // literal text shows it is drawn as plain text.
    EXPECT_GE(hint()->sizeHint().width(), hint()->fontMetrics().horizontalAdvance(QStringLiteral("<b></b>")));
    // One command may carry a panel action together with text, hint and change-script keys.
    command(R"j({"cmd":"显示面板","文本框赋值":"6901","提示":"请输入条码","文本改变":"record('change:[val]')"})j");
    EXPECT_TRUE(form->inputPanel().isVisible());
    EXPECT_EQ(form->inputPanel().text(), QStringLiteral("6901"));
    EXPECT_EQ(form->inputPanel().hint(), QStringLiteral("请输入条码"));
    command(R"j({"cmd":"隐藏面板","文本框赋值":"6901","提示":"x"})j");  // same text: no change script
    EXPECT_FALSE(form->inputPanel().isVisible());
    // 复制 copies 内容 to the clipboard and runs its callback, leaving the box's text alone.
    command(R"j({"cmd":"复制","内容":"小票内容","事件_复制回调":"record('copied')"})j");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("小票内容"));
    EXPECT_EQ(form->inputPanel().text(), QStringLiteral("6901"));
    // 初始化 sets the window title from 标题 and hides the startup panel.
    command(R"j({"cmd":"初始化","标题":"一号收银台"})j");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("一号收银台"));
    EXPECT_FALSE(form->startupPanel().isVisible());
    // The JSON escape gives the three-character text a"b, which the change script receives with
    // its quote intact.
    command(R"j({"文本框赋值":"a\"b"})j");
    // "初始化" left the box empty, which is a change too.
    EXPECT_TRUE(waitForLog({"copied", "change:", "change:a\"b"}));
}

TEST_F(TerminalWindow, RestoreReturnsAMinimisedWindowToTheStateItHadBefore)
{
    // Each command acts at once: the state is checked right after it, without waiting.
    command(R"j({"cmd":"最大化窗口"})j");
    EXPECT_TRUE(form->isMaximized());
    command(R"j({"cmd":"最小化窗口"})j");
    EXPECT_TRUE(form->isMinimized());
    command(R"j({"cmd":"还原窗口"})j");
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isMaximized());
    // From the maximised state, restore gives a normal window.
    command(R"j({"cmd":"还原窗口"})j");  // a maximised window becomes normal
    EXPECT_FALSE(form->isMaximized());
    // From a normal window, minimise then restore comes back normal, not maximised as earlier.
    command(R"j({"cmd":"最小化窗口"})j");
    command(R"j({"cmd":"还原窗口"})j");
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(form->isMaximized());
}

// Fixed panel metrics: 48 pixels high, a 24-pixel box font and a 19-pixel wrapping hint.
TEST_F(TerminalWindow, PanelLayoutAndFocusColours)
{
    focusTextBox();
    EXPECT_EQ(form->inputPanel().height(), 48);
    // The box's geometry within its parent, which is 200 pixels wide.
    EXPECT_EQ(textBox()->geometry(), QRect(8, 6, 181, 35));
    EXPECT_EQ(textBox()->parentWidget()->width(), 200);
    EXPECT_EQ(textBox()->font().pixelSize(), 24);
    EXPECT_EQ(hint()->font().pixelSize(), 19);
    EXPECT_TRUE(hint()->wordWrap());
    EXPECT_EQ(textBox()->palette().color(QPalette::Base), QColor(Qt::white));
    browser()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !textBox()->hasFocus(); }));
    // The box's base colour follows focus: white while focused, grey (153, 153, 153) once focus
    // moves to the browser.
    EXPECT_EQ(textBox()->palette().color(QPalette::Base), QColor(153, 153, 153));
}

TEST_F(TerminalWindow, ALongHintIsCutAndNeverWidensTheWindow)
{
    // A known window width, so any widening by the hint would show.
    form->resize(800, 600);
    command(R"j({"cmd":"显示面板"})j");
    command("{\"提示\":\"" + QString(5000, 'x') + "\"}");
    // The hint text is kept whole, all 5000 characters, while the window stays 800 wide and the
    // panel 48 high.
    EXPECT_EQ(form->inputPanel().hint().size(), 5000);
    EXPECT_EQ(form->width(), 800);
    EXPECT_EQ(form->inputPanel().height(), 48);
}

TEST_F(TerminalWindow, UnboundKeysReachTheFocusedControl)
{
    focusTextBox();
    KeyLog keys;
    textBox()->installEventFilter(&keys);
    // With no hotkeys set every action is disabled, so F1, Delete and Home are not taken from the
    // box.
    for (const auto* action : form->hotkeyActions().actions())
        EXPECT_FALSE(action->isEnabled());
    // One action per key the terminal can bind.
    EXPECT_EQ(form->hotkeyActions().actions().size(), 46u);
    textBox()->setText("abc");
    press("F1");
    press("Delete");  // the caret is at the end: nothing to delete
    press("Home");
    press("Delete");
    // Waits until the filter has seen four keys; the comparison then confirms each press arrived
    // once and in order.
    EXPECT_TRUE(waitUntil([&] { return keys.keys.size() >= 4; }, std::chrono::seconds(10)));
    EXPECT_EQ(keys.keys, (QList<int>{Qt::Key_F1, Qt::Key_Delete, Qt::Key_Home, Qt::Key_Delete}));
    // Home moved the caret to the start, so the second Delete removed the "a" of "abc".
    EXPECT_EQ(form->inputPanel().text(), QStringLiteral("bc"));
}

TEST_F(TerminalWindow, BoundKeysRunTheirScriptsBeforeTheTextBox)
{
    // K_F3 and K_38 carry only whitespace and stay disabled; K_37 and K_107 name keys by number,
    // which the presses below show are Left and keypad plus.
    command(R"j({"cmd":"设置热键","K_F2":"record('f2:[val]')","K_DEL":"record('del')","K_HOME":"record('home')",
                 "K_CTRL_C":"record('copy')","K_37":"record('left:[val]')","K_107":"record('plus')","K_F3":"  \t ",
                 "K_38":" ","K_F12":"record('sync')"})j");
    // A whitespace-only script leaves its action disabled, so the key falls through.
    EXPECT_FALSE(form->hotkeyActions().actionFor("K_F3")->isEnabled());
    EXPECT_TRUE(form->hotkeyActions().actionFor("K_F2")->isEnabled());
    focusTextBox();
    // Text and clipboard are set after focusing, so the checks below show what the keys did or did
    // not change.
    textBox()->setText("12");
    QGuiApplication::clipboard()->setText("before");
    KeyLog keys;
    textBox()->installEventFilter(&keys);

    press("F2");
    press("Delete");
    press("Home");
    press("ctrl+a");  // unbound: the box selects all
    press("ctrl+c");
    // Shift does not stop K_37 from firing, and the shifted key never reaches the box.
    press("shift+Left");
    press("KP_Add");
    press("F3");
    press("Up");
    // ctrl+a left no entry as it is unbound, and the blank F3 and Up slots logged nothing.
    EXPECT_TRUE(syncKeys({"f2:12", "del", "home", "copy", "left:12", "plus"}));
    // Delete and Shift+Left did not act on the box, Ctrl+C copied nothing.
    EXPECT_EQ(form->inputPanel().text(), QStringLiteral("12"));
    // The whole-text selection made by ctrl+a survived, because shift+Left went to its script and
    // not to the box.
    EXPECT_EQ(textBox()->selectedText(), QStringLiteral("12"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The blank slots left F3 and Up to the box.
    EXPECT_TRUE(keys.keys.contains(Qt::Key_F3));
    EXPECT_TRUE(keys.keys.contains(Qt::Key_Up));

    // While the panel is hidden F2 still fires, with the box's last text.
    command(R"j({"cmd":"隐藏面板","文本框赋值":"it's \"7\""})j");
    // Focus is given back to the window before F2, so the key reaches it with the panel hidden.
    focusWindow();
    press("F2");
    // [val] is filled in so that both the apostrophe and the quotes of the last text arrive
    // unharmed in the script's string.
    EXPECT_TRUE(syncKeys({"f2:it's \"7\""}));

    // 清空热键 disables every action and empties the stored scripts; only F12 is bound again, so F2
    // now logs nothing.
    command(R"j({"cmd":"清空热键"})j");
    for (const auto* action : form->hotkeyActions().actions())
        EXPECT_FALSE(action->isEnabled());
    EXPECT_TRUE(form->state().terminal.hotkeyScripts.empty());
    bindSync();
    press("F2");
    EXPECT_TRUE(syncKeys({}));
}

TEST_F(TerminalWindow, BoundKeysWinOverAFieldOfThePage)
{
    // Delete and Ctrl+A are bound; the plain "x" is not.
    command(R"j({"cmd":"设置热键","K_DEL":"record('del')","K_CTRL_A":"record('all')","K_F12":"record('sync')"})j");
    focusWindow();
    browser()->setFocus();
    // Caret at the start: a Delete reaching the field would remove "a", and a ctrl+a reaching it
    // would let "x" replace all the text.
    page("const f = document.getElementById('field'); f.value = 'abc'; f.focus(); f.setSelectionRange(0, 0); 1");
    ASSERT_TRUE(waitForPageFocus());
    press("Delete");
    press("ctrl+a");
    press("x");
    EXPECT_TRUE(syncKeys({"del", "all"}));
    // "xabc" shows Delete and ctrl+a never reached the field, while the unbound "x" did.
    EXPECT_EQ(page("document.getElementById('field').value").toString(), QStringLiteral("xabc"));
}

TEST_F(TerminalWindow, EnterAndChangeScriptsGetTheTypedTextUnharmed)
{
    focusTextBox();
    // The enter script uses double quotes and the change script single quotes, so [val] must
    // survive inside both kinds of string.
    command(R"j({"cmd":"显示面板","文本框回车":"record(\"enter:[val]\")","文本改变":"record('change:[val]')"})j");
    bindSync();
    // Types a quote, an apostrophe and a backslash, each of which could break a script built
    // around the text.
    type(R"(a"'\)");
    press("Return");
    // One change entry per typed character, then enter with the full text.
    EXPECT_TRUE(syncKeys({"change:a", "change:a\"", "change:a\"'", "change:a\"'\\", "enter:a\"'\\"}));
    EXPECT_EQ(form->inputPanel().text(), QStringLiteral("a\"'\\"));

    // The rider empties the box while the old change script still holds; then
    // both scripts go, so Enter runs nothing.
    command(R"j({"cmd":"显示面板"})j");
    press("Return");
    // A single "change:" shows the box was emptied under the old change script; Return afterwards
    // logged no enter.
    EXPECT_TRUE(syncKeys({"change:"}));
}

namespace {

// Same window, but pos.ini also switches on the local command server on a port free at SetUp time.
class TerminalWindowWithServer : public TerminalWindow {
protected:
    int port = 0;
    std::string moreSettings() override
    {
        // Port 0 lets the system pick a free port; probe closes it when it goes out of scope,
        // before the window is built and takes it.
        QTcpServer probe;  // a free port for the host to take
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
        // pos.ini lines end in CRLF; these two turn the server on at that port.
        return "本地命令服务=1\r\n本地命令端口=" + std::to_string(port) + "\r\n";
    }

    // A GET to the host's server while the window keeps running; returns the status.
    int sendToServer(const std::string& target, const httplib::Headers& headers = {})
    {
        // The request runs on another thread because the host answers from this thread's event
        // loop; waitUntil keeps that loop running until the reply is ready.
        auto reply = std::async(std::launch::async, [this, target, headers] {
            httplib::Client client("127.0.0.1", port);
            // Targets are passed already encoded, so the client must not encode them a second
            // time.
            client.set_url_encode(false);
            client.set_read_timeout(20, 0);
            auto result = client.Get(target.c_str(), headers);
            // 0 stands for no response at all, such as a refused connection or a read timeout.
            return result ? result->status : 0;
        });
        EXPECT_TRUE(waitUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return reply.get();
    }
};

// {"获取终端号":"record('<name>:[val]')"}, URL-encoded for the server.
std::string recordingQuery(const std::string& name)
{
    return "cmd_body%3D%7B%22%E8%8E%B7%E5%8F%96%E7%BB%88%E7%AB%AF%E5%8F%B7%22%3A%22record('" + name +
           "%3A%5Bval%5D')%22%7D";
}

class TerminalWindowWithGuardedServer : public TerminalWindowWithServer {
protected:
    // Adds the service address, a trusted origin and a token to the server's settings.
    std::string moreSettings() override
    {
        return TerminalWindowWithServer::moreSettings() + "服务地址=http://127.0.0.1:8765/\r\n" +
               "可信来源=http://shop.example\r\n本地命令令牌=令牌-7\r\n";
    }
};

}  // namespace

TEST_F(TerminalWindow, TheLocalCommandServerStaysOffUnlessAsked)
{
    // With no server lines in pos.ini the server is not started.
    EXPECT_FALSE(form->localCommandServer().isRunning());
}

TEST_F(TerminalWindowWithServer, AnotherProgramSendsCommandsOverLocalHttp)
{
    ASSERT_TRUE(form->localCommandServer().isRunning());
    // The server took exactly the port written into the settings.
    EXPECT_EQ(form->localCommandServer().port(), port);
    auto reply = std::async(std::launch::async, [this] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(20, 0);
        // A form-encoded POST whose cmd field carries the same cmd_body form the page sends
        // through its dialogs.
        auto result = client.Post(
            "/",
            "cmd=cmd_body%3D%7B%22%E8%8E%B7%E5%8F%96%E7%BB%88%E7%AB%AF%E5%8F%B7%22%3A%22record('http%3A%5Bval%5D')%22%"
            "2C%22%E8%AE%BE%E7%BD%AE%E7%BB%88%E7%AB%AF%E5%8F%B7%22%3A%22T%262%22%7D",
            "application/x-www-form-urlencoded");
        return result ? result->body : std::string();
    });
    ASSERT_TRUE(waitUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // The body only reports acceptance; the command itself runs in the window, which the log then
    // confirms.
    EXPECT_EQ(reply.get(), LocalCommandServer::kAcceptedBody);
    // The "&" in the terminal number survived form decoding intact.
    EXPECT_TRUE(waitForLog({"http:T&2"}));
}

TEST_F(TerminalWindowWithServer, ThePageAndTheServerEachAssembleTheirOwnChunkedCommands)
{
    // The page's command is assembled and run on its own buffer, setting the terminal number to
    // T7.
    page(R"j(sendChunked('cmd_body={"获取终端号":"record(\'page:[val]\')","设置终端号":"T7"}', 16); 1)j");
    ASSERT_TRUE(waitForLog({"page:T7"}));
    // The page's command cannot be repeated from outside.
    EXPECT_EQ(sendToServer("/?cmd=cmd_end"), 200);
    page("record('after'); 1");
    EXPECT_TRUE(waitForLog({"page:T7", "after"}));

    // Nor can the page's chunks take the place of the server's.
    EXPECT_EQ(sendToServer("/?cmd=cmd_begin"), 200);
    // The server's begun command stays open while the page assembles and runs another chunked
    // command of its own.
    EXPECT_EQ(sendToServer("/?cmd=cmd_list%3D" + recordingQuery("server")), 200);
    page(R"j(sendChunked('cmd_body={"获取终端号":"record(\'page again:[val]\')"}', 16); 1)j");
    EXPECT_TRUE(waitForLog({"page:T7", "after", "page again:T7"}));
    // Only the server's own end runs its buffer, which reads the T7 the page set.
    EXPECT_EQ(sendToServer("/?cmd=cmd_end"), 200);
    EXPECT_TRUE(waitForLog({"page:T7", "after", "page again:T7", "server:T7"}));
}

TEST_F(TerminalWindowWithGuardedServer, TheServerTakesTheTrustedOriginsAndTheTokenFromTheSettings)
{
    const std::string token = "\xE4\xBB\xA4\xE7\x89\x8C-7";  // pos.ini holds it in the code page; it travels as UTF-8
    // Origins accepted: the listed one, the service address's host and port, and none at all; a
    // token is needed in every case.
    const struct {
        const char* name;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"listed", {{"Origin", "http://shop.example"}, {"X-Till-Token", token}}, 200},
        {"service", {{"Origin", "http://127.0.0.1:8765"}, {"X-Till-Token", token}}, 200},
        {"program", {{"X-Till-Token", token}}, 200},
        {"untrusted", {{"Origin", "http://attacker.example"}, {"X-Till-Token", token}}, 403},
        {"tokenless", {{"Origin", "http://shop.example"}}, 403},
    };
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each status is checked per case, so one refusal does not hide another.
        EXPECT_EQ(sendToServer("/?cmd=" + recordingQuery(c.name), c.headers), c.status);
        // Accepted requests log the name with an empty [val]; refused ones add nothing, and the
        // final "after" shows none of them ran late.
        if (c.status == 200)
            expected << QString::fromUtf8(c.name) + ":";
    }
    page("record('after'); 1");
    expected << "after";
    EXPECT_TRUE(waitForLog(expected));
}
