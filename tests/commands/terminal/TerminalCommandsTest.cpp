// The terminal dispatch against a recording bridge and window: the order of the
// stages, the riders, the hand-offs and what a failing member read leaves behind.

#include "commands/CommandObject.h"
#include "commands/terminal/HotkeyNames.h"
#include "commands/terminal/KeyScripts.h"
#include "common/Codec.h"
#include "settings/SettingsFile.h"
#include "support/TerminalDispatchRig.h"
#include "support/TestSupport.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using test_support::gbk;

namespace {

// The rig provides the terminal under test, its recording window and script target, the shared
// state, the bridge and the settings files. SetUp adds the hand-offs and riders that record into
// handedOff.
class Dispatch : public ::testing::Test, protected test_support::TerminalDispatchRig {
protected:
    // Each hand-off appends name:value here, in the order they run.
    QStringList handedOff;

    void SetUp() override
    {
        using Stage = TerminalHandOffs::Stage;
        auto& h = terminal.handOffs();
        // Each command hand-off logs its name with the "k" member converted from ANSI to UTF-16. A
        // missing k gives an empty value, as in "writePrice:" in the stage table.
        auto record = [this](const char* name) {
            return [this, name](const CommandObject& o) {
                handedOff << QString::fromUtf8(name) + ":" + codec::ansiToUtf16(o.text("k"));
            };
        };
        // A rider logs only when its key holds non-empty text, so an absent rider key leaves no
        // entry.
        auto rider = [this](const char* name, const char* key) {
            return [this, name, key](const CommandObject& o) {
                if (const std::string value = o.text(key); !value.empty())
                    handedOff << QString::fromUtf8(name) + ":" + codec::ansiToUtf16(value);
            };
        };
        // 启动服务器 is the only command added at the window stage; all the others go to the device
        // stage. The stage table shows that the two stages differ in whether riders run.
        h.addCommand(Stage::window, "启动服务器", record("relay"));
        h.addCommand(Stage::device, "下载", record("download"));
        h.addCommand(Stage::device, "连接价格显示器", record("connectPrice"));
        h.addCommand(Stage::device, "写价格显示器", record("writePrice"));
        h.addCommand(Stage::device, "断开价格显示器", record("disconnectPrice"));
        h.addCommand(Stage::device, "连接电子秤", record("connectScale"));
        h.addCommand(Stage::device, "断开电子秤", record("disconnectScale"));
        h.addCommand(Stage::device, "开钱箱", record("drawer"));
        // The reporting hand-off's answer "005" replaces [val] in the script named by 事件_打印结束.
        h.addReportingCommand("打印", "事件_打印结束",
                              [this](const CommandObject&) {
                                  handedOff << "print";
                                  return std::string("005");
                              },
                              {});
        // The scale-write rider swallows its own failure. A non-text 写电子秤 therefore stops nothing
        // after it, which the test at 422 relies on.
        h.addRider("写电子秤", [rider](const CommandObject& o) {
            try {
                rider("scale", "写电子秤")(o);
            } catch (...) {
            }
        });
        h.addRider("读电子秤", rider("scaleTemplate", "读电子秤"));
    }

    // The JSON is parsed in order because the dispatch reads the members in the order they are
    // written.
    void run(const char* utf8Json) { terminal.executeTerminalCommand(nlohmann::ordered_json::parse(utf8Json)); }

    QStringList scripts() const { return target.scripts; }
};

}  // namespace

TEST_F(Dispatch, FollowsTheStagesInOrder)
{
    // When riders are applied, the panel text and hint are set even without their members, to
    // empty text. The "old" values therefore show that the riders were skipped. The probe shows
    // whether the final stage ran.
    const struct {
        const char* json;
        QStringList calls;
        QStringList handedOff;
        bool ridersApplied;
        bool trailingReached;  // probed through the "获取终端号" rider
    } cases[] = {
        {R"j({"cmd":"close"})j", {"close"}, {}, true, true},
        {R"j({"cmd":"还原窗口"})j", {"restore"}, {}, true, true},
        {R"j({"cmd":"最大化窗口"})j", {"maximize"}, {}, true, true},
        {R"j({"cmd":"最小化窗口"})j", {"minimize"}, {}, true, true},
        {R"j({"cmd":"复制","内容":"收据"})j", {"clipboard:收据"}, {}, false, false},
        {R"j({"cmd":"复制"})j", {"clipboard:"}, {}, false, false},
        {R"j({"cmd":"启动服务器","k":"8000"})j", {}, {"relay:8000"}, false, false},
        {R"j({"cmd":"初始化","标题":"收银台"})j", {"initialise:收银台"}, {}, true, false},
        {R"j({"cmd":"初始化"})j", {"initialise:"}, {}, true, false},
        {R"j({"cmd":"下载","k":"u"})j", {}, {"download:u"}, true, false},
        {R"j({"cmd":"连接价格显示器","k":"COM1"})j", {}, {"connectPrice:COM1"}, true, false},
        {R"j({"cmd":"写价格显示器","写电子秤":"x"})j", {}, {"writePrice:"}, true, false},
        {R"j({"cmd":"断开价格显示器"})j", {}, {"disconnectPrice:"}, true, false},
        {R"j({"cmd":"连接电子秤"})j", {}, {"connectScale:"}, true, false},
        {R"j({"cmd":"断开电子秤"})j", {}, {"disconnectScale:"}, true, false},
        {R"j({"cmd":"开钱箱"})j", {}, {"drawer:"}, true, false},
        {R"j({"cmd":"打印"})j", {}, {"print"}, true, false},
        {R"j({"cmd":"no such command"})j", {}, {}, true, true},
        {R"j({"cmd":"CLOSE"})j", {}, {}, true, true},
        {R"j({})j", {}, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        terminalWindow.calls.clear();
        terminalWindow.text = "old text";
        terminalWindow.hint = "old hint";
        handedOff.clear();
        target.scripts.clear();
        // Parsed anew for each case, because the probe member is added to the object.
        auto object = nlohmann::ordered_json::parse(c.json);
        // With no terminal number set, the probe script runs as probe(), which marks that the
        // final stage was reached.
        object["获取终端号"] = "probe([val])";
        terminal.executeTerminalCommand(object);
        EXPECT_EQ(terminalWindow.calls, c.calls);
        EXPECT_EQ(handedOff, c.handedOff);
        EXPECT_EQ(terminalWindow.text, c.ridersApplied ? QString() : QStringLiteral("old text"));
        EXPECT_EQ(terminalWindow.hint, c.ridersApplied ? QString() : QStringLiteral("old hint"));
        EXPECT_EQ(target.scripts.contains("probe()"), c.trailingReached);
    }
}

TEST_F(Dispatch, RidersWorkWithoutACommandAndWithTheWindowCommands)
{
    // The riders run in the order they were registered, write before read, even though the message
    // gives the read first.
    run(R"j({"文本框赋值":"6901234","提示":"请扫码","读电子秤":"onScale('[val]')","写电子秤":"W\r\n"})j");
    EXPECT_EQ(terminalWindow.text, QStringLiteral("6901234"));
    EXPECT_EQ(terminalWindow.hint, QStringLiteral("请扫码"));
    EXPECT_EQ(handedOff, (QStringList{"scale:W\r\n", "scaleTemplate:onScale('[val]')"}));

    run(R"j({"cmd":"close","设置终端号":"T-07"})j");
    EXPECT_EQ(terminalWindow.calls, QStringList{"close"});
    // The terminal number is kept in the temp settings under a GBK section and key, and 获取终端号 puts
    // it in place of [val].
    EXPECT_EQ(tempSettings.readText(gbk("终端设置"), gbk("终端号"), ""), "T-07");
    run(R"j({"获取终端号":"shown('[val]')"})j");
    EXPECT_EQ(scripts().last(), QStringLiteral("shown('T-07')"));

    // A scale write that cannot be read is its own failure: the command goes on.
    handedOff.clear();
    // The numeric 写电子秤 cannot be read as text; the try in SetUp swallows that failure, and the
    // read rider still runs.
    run(R"j({"写电子秤":5,"读电子秤":"again"})j");
    EXPECT_EQ(handedOff, QStringList{"scaleTemplate:again"});
}

TEST_F(Dispatch, CopyRunsItsCallbackUnchangedAndLeavesThePanelAlone)
{
    // Copy's callback runs with [val] left as it is, and 文本框赋值 is ignored because copy skips the
    // riders.
    run(R"j({"cmd":"复制","内容":"a\"b","事件_复制回调":"done('[val]')","文本框赋值":"x"})j");
    EXPECT_EQ(terminalWindow.clipboard, QStringLiteral("a\"b"));
    EXPECT_EQ(scripts(), QStringList{"done('[val]')"});
    EXPECT_EQ(terminalWindow.text, QStringLiteral("old text"));
}

TEST_F(Dispatch, TerminalNumberBeforeAnyIsSetIsEmpty)
{
    run(R"j({"获取终端号":"t=\"[val]\""})j");
    // With no terminal number set, [val] becomes empty text inside the page's own quotes.
    EXPECT_EQ(scripts(), QStringList{"t=\"\""});
}

TEST_F(Dispatch, PrintRunsItsEndCallbackWithThePrintStage)
{
    // Every [val] in the end script is replaced by the print stage's answer.
    run(R"j({"cmd":"打印","事件_打印结束":"end([val],[val])"})j");
    EXPECT_EQ(scripts(), QStringList{"end(005,005)"});

    // Without printing the command is no command: no end callback runs.
    test_support::TerminalDispatchRig withoutPrinting;
    // This rig has no printing hand-off added, so 打印 is an unknown name and its end script never
    // runs.
    withoutPrinting.terminal.executeTerminalCommand(
        nlohmann::ordered_json::parse(R"j({"cmd":"打印","事件_打印结束":"end([val])"})j"));
    EXPECT_TRUE(withoutPrinting.target.scripts.isEmpty());
}

// Two families behind one name or key would leave it to whichever was built first.
TEST_F(Dispatch, ANameHandedOnTwiceFailsLoudly)
{
    // Each addition reuses a name already taken by a command or a rider and throws. The counts
    // after them show that nothing was added: 8 plain commands plus 打印 make 9.
    auto& h = terminal.handOffs();
    const auto none = [](const CommandObject&) {};
    EXPECT_THROW(h.addCommand(TerminalHandOffs::Stage::window, "下载", none), std::invalid_argument);
    EXPECT_THROW(h.addCommand(TerminalHandOffs::Stage::device, "读电子秤", none), std::invalid_argument);
    EXPECT_THROW(h.addRider("打印", none), std::invalid_argument);
    EXPECT_THROW(h.addReportingCommand("开钱箱", "事件", {}, {}), std::invalid_argument);
    EXPECT_EQ(h.commandNames().size(), 9u);
    EXPECT_EQ(h.riderKeys(), (std::vector<std::string>{"写电子秤", "读电子秤"}));
}

TEST_F(Dispatch, SettingsFilesOfThePageAndOfTheHost)
{
    // A relative file name is taken from the program folder, and the section and key are written
    // in GBK.
    run(R"j({"cmd":"写DIY_ini","file":"shop.ini","节点":"收银","键":"税率","值":"0.13"})j");
    SettingsFile shop(programDir.path().toStdString() + "/shop.ini");
    EXPECT_EQ(shop.readText(gbk("收银"), gbk("税率"), ""), "0.13");

    run(R"j({"cmd":"读DIY_ini","file":"shop.ini","节点":"收银","键":"税率","值":"got([val])","variable":"rate"})j");
    // With variable, the page first gets the value as a declared variable, and the 值 script then
    // uses the variable's name in place of [val].
    EXPECT_EQ(scripts(), (QStringList{"var rate=\"0.13\";", "got(rate)"}));

    // An absolute file path is used as it is.
    const std::string absolute = tempDir.path().toStdString() + "/abs.ini";
    run(("{\"cmd\":\"写DIY_ini\",\"file\":\"" + absolute + "\",\"节点\":\"s\",\"键\":\"k\",\"值\":\"v\"}").c_str());
    EXPECT_EQ(SettingsFile(absolute).readText("s", "k", ""), "v");

    target.scripts.clear();
    run(R"j({"cmd":"写ini","节点":"系统设置","键":"url","值":"http://127.0.0.1:8765/"})j");
    EXPECT_EQ(mainSettings.readText(gbk("系统设置"), "url", ""), "http://127.0.0.1:8765/");
    // Without variable, every [val] is replaced by the value text itself. A missing key gives
    // empty text.
    run(R"j({"cmd":"读ini","节点":"系统设置","键":"url","值":"u='[val]';v='[val]'"})j");
    run(R"j({"cmd":"读ini","节点":"系统设置","键":"missing","值":"m='[val]'"})j");
    EXPECT_EQ(scripts(), (QStringList{"u='http://127.0.0.1:8765/';v='http://127.0.0.1:8765/'", "m=''"}));

    // A write the file system refuses is not reported.
    run(R"j({"cmd":"写DIY_ini","file":"no/such/folder/x.ini","节点":"s","键":"k","值":"v"})j");
}

TEST_F(Dispatch, APagesSettingsWriteNeverAddsALine)
{
    // The file holds a section-like line. The write below has a line break in its value, and the
    // file is left unchanged byte for byte.
    const QByteArray script = "#!/bin/sh\n[s]\nk=1\necho ok\n";
    ASSERT_TRUE(test_support::writeFile(programDir.filePath("run.sh"), script));
    run(R"j({"cmd":"写DIY_ini","file":"run.sh","节点":"s","键":"k","值":"\r\nid > /tmp/x #"})j");
    EXPECT_EQ(test_support::readFile(programDir.filePath("run.sh")), script);

    // In the main settings too, a value with a line break is not stored: neither url nor the b key
    // in the value appears.
    run(R"j({"cmd":"写ini","节点":"系统设置","键":"url","值":"a\r\nb=c"})j");
    EXPECT_EQ(mainSettings.readText(gbk("系统设置"), "b", "none"), "none");
    EXPECT_EQ(mainSettings.readText(gbk("系统设置"), "url", "none"), "none");
}

TEST_F(Dispatch, HotkeysAreSetByNameKeptWhenEmptyAndCleared)
{
    run(R"j({"cmd":"设置热键","K_F1":"f1()","K_F2":"f2('[val]')","K_37":"left()"})j");
    // An empty script keeps the earlier one for that key, and a non-empty one replaces it. Each
    // 设置热键 applies the hotkeys once.
    run(R"j({"cmd":"设置热键","K_F1":"","K_F2":"again()"})j");
    EXPECT_EQ(state.hotkeyScripts["K_F1"], "f1()");
    EXPECT_EQ(state.hotkeyScripts["K_F2"], "again()");
    EXPECT_EQ(state.hotkeyScripts["K_37"], "left()");
    EXPECT_EQ(terminalWindow.calls, (QStringList{"applyHotkeys", "applyHotkeys"}));

    // A member that is no text stops the command: names read before it keep their
    // scripts, and the actions are not applied.
    terminalWindow.calls.clear();
    // Members are read in order: K_F3 and K_ESC are stored before the number in K_F4 fails, and
    // K_F5 is never reached.
    EXPECT_THROW(run(R"j({"cmd":"设置热键","K_F3":"f3()","K_ESC":"esc()","K_F4":4,"K_F5":"f5()"})j"), CommandReadError);
    EXPECT_EQ(state.hotkeyScripts["K_ESC"], "esc()");
    EXPECT_EQ(state.hotkeyScripts["K_F3"], "f3()");
    EXPECT_EQ(state.hotkeyScripts.count("K_F5"), 0u);
    EXPECT_TRUE(terminalWindow.calls.isEmpty());
}

TEST_F(Dispatch, ClearHotkeysEmptiesEverySlot)
{
    // Every hotkey slot gets a script first, so the check below shows that clearing reaches all of
    // them. Clearing counts as done if the map is emptied or every script in it is empty.
    for (const auto& name : hotkeys::allNames())
        state.hotkeyScripts[name] = "x()";
    run(R"j({"cmd":"清空热键"})j");
    EXPECT_TRUE(state.hotkeyScripts.empty() || std::all_of(state.hotkeyScripts.begin(), state.hotkeyScripts.end(),
                                                           [](auto& s) { return s.second.empty(); }));
    EXPECT_EQ(terminalWindow.calls, QStringList{"applyHotkeys"});
}

TEST_F(Dispatch, PanelCommandsAndTheChangeScript)
{
    int changes = 0;
    terminalWindow.onTextChange = [&] { ++changes; };
    // 显示面板 stores both scripts. Setting the text to the value it already has does not fire the
    // change callback.
    run(R"j({"cmd":"显示面板","文本框回车":"enter('[val]')","文本改变":"change('[val]')","文本框赋值":"old text"})j");
    EXPECT_EQ(state.panelEnterScript, "enter('[val]')");
    EXPECT_EQ(state.panelChangeScript, "change('[val]')");
    EXPECT_EQ(terminalWindow.calls, QStringList{"showPanel"});
    EXPECT_EQ(changes, 0);
    // A different text fires the change callback once, and 隐藏面板 keeps the stored scripts.
    run(R"j({"cmd":"隐藏面板","文本框赋值":"new"})j");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(terminalWindow.calls, (QStringList{"showPanel", "hidePanel"}));
    EXPECT_EQ(state.panelEnterScript, "enter('[val]')");
    // 显示面板 without its script members replaces both stored scripts with empty text.
    run(R"j({"cmd":"显示面板"})j");
    EXPECT_EQ(state.panelEnterScript, "");
    EXPECT_EQ(state.panelChangeScript, "");
}

// What the main window's text box and hotkey actions run, with the panel's text for "[val]".
TEST_F(Dispatch, PanelAndHotkeyScriptsRunWithThePanelText)
{
    // KeyScripts reads the scripts from the shared state and the panel text through this lambda
    // each time a key is run.
    KeyScripts keys{state, bridge, [this] { return terminalWindow.panelText(); }};
    run(R"j({"cmd":"设置热键","K_F2":"f2('[val]')","K_F3":" \t ","K_37":"left('[val]')","K_38":" "})j");
    run(R"j({"cmd":"显示面板","文本框回车":"enter('[val]')","文本改变":"change('[val]')","文本框赋值":"6901"})j");
    EXPECT_TRUE(keys.isHotkeyBound("K_F2"));
    // A script of whitespace only counts as unbound, just as one never set does.
    EXPECT_FALSE(keys.isHotkeyBound("K_F3"));  // blank
    EXPECT_FALSE(keys.isHotkeyBound("K_F4"));  // never set

    // A text box key is taken from the box only when its script is bound. Blank and unset keys let
    // the key through and run nothing. The hotkey, Enter and change scripts all get the panel text
    // in place of [val].
    const struct {
        const char* what;
        std::function<bool()> press;  // true when the key was taken from the text box
        bool taken;
        QStringList scripts;
    } cases[] = {
        {"hotkey",
         [&] {
             keys.runHotkey("K_F2");
             return false;
         },
         false,
         {"f2('6901')"}},
        {"bound box key", [&] { return keys.runTextBoxKey("K_37"); }, true, {"left('6901')"}},
        {"blank box key", [&] { return keys.runTextBoxKey("K_38"); }, false, {}},
        {"unset box key", [&] { return keys.runTextBoxKey("K_39"); }, false, {}},
        {"Enter",
         [&] {
             keys.runEnterScript();
             return false;
         },
         false,
         {"enter('6901')"}},
        {"change",
         [&] {
             keys.runChangeScript();
             return false;
         },
         false,
         {"change('6901')"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.scripts.clear();
        EXPECT_EQ(c.press(), c.taken);
        EXPECT_EQ(scripts(), c.scripts);
    }

    // Without scripts, Enter and changes run nothing.
    run(R"j({"cmd":"显示面板"})j");
    target.scripts.clear();
    keys.runEnterScript();
    keys.runChangeScript();
    EXPECT_TRUE(scripts().isEmpty());
}

TEST_F(Dispatch, OpenFileHandsNameAndParametersToTheDesktop)
{
    run(R"j({"cmd":"打开文件","文件名":"/tmp/报表.pdf","参数":"-a \"b c\""})j");
    // File name and parameters reach the window as given; the quotes inside the parameters are
    // left as they are.
    EXPECT_EQ(terminalWindow.calls, QStringList{"open:/tmp/报表.pdf|-a \"b c\""});
}

TEST_F(Dispatch, ANonTextMemberAbandonsTheRestButKeepsWhatRan)
{
    // A failing member stops the dispatch, but what ran before it stays. A null variable fails
    // before close runs. Riders set the text before 隐藏面板 is carried out: text "t" is kept when 提示
    // fails, and text becomes empty when 设置终端号 fails, with no hidePanel call in either case.
    const struct {
        const char* json;
        QStringList calls;
        QString text;
    } cases[] = {
        {R"j({"cmd":5,"文本框赋值":"x"})j", {}, "old text"},
        {R"j({"cmd":"close","variable":null})j", {}, "old text"},
        {R"j({"cmd":"close","文本框赋值":["a"],"隐藏面板":"x"})j", {"close"}, "old text"},
        {R"j({"cmd":"隐藏面板","文本框赋值":"t","提示":{}})j", {}, "t"},
        {R"j({"cmd":"隐藏面板","设置终端号":true})j", {}, ""},
        {R"j({"cmd":"复制","内容":1.5})j", {}, "old text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        terminalWindow.calls.clear();
        terminalWindow.text = "old text";
        EXPECT_THROW(run(c.json), CommandReadError);
        EXPECT_EQ(terminalWindow.calls, c.calls);
        EXPECT_EQ(terminalWindow.text, c.text);
    }

    // The panel's scripts are taken one after the other: the Enter script read
    // before a broken change script stays, and the panel is not shown.
    state.panelChangeScript = "old change";
    terminalWindow.calls.clear();
    EXPECT_THROW(run(R"j({"cmd":"显示面板","文本框回车":"enter()","文本改变":7})j"), CommandReadError);
    EXPECT_EQ(state.panelEnterScript, "enter()");
    EXPECT_EQ(state.panelChangeScript, "old change");
    EXPECT_TRUE(terminalWindow.calls.isEmpty());
}
