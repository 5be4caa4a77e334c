// What goes into the log: the settings read, the debug level, command
// failures without the values sent with them, masked addresses, and the
// warnings about running as root or without Chromium's sandbox.

#include "bridge/CommandBuffer.h"
#include "bridge/ConsoleChannel.h"
#include "host/CommandFamilies.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/ScriptBridge.h"
#include "commands/CommandObject.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/terminal/TerminalState.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingScriptTarget.h"
#include "doubles/RecordingTerminalWindow.h"
#include "host/StartupLog.h"
#include "settings/SettingsFile.h"
#include "support/CapturedLog.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

class TheLog : public ::testing::Test {
protected:
    QTemporaryDir folder;
    CapturedLog capturedLog;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};

    void TearDown() override { log_categories::setDebug(false); }

    QString log() const { return capturedLog.text(); }

    SettingsFile posIni(const char* utf8Content)
    {
        const QString path = folder.filePath(QStringLiteral("pos.ini"));
        writeFile(path, QByteArray::fromStdString(codec::utf8ToAnsi(utf8Content)));
        return SettingsFile(codec::utf16ToAnsi(path));
    }
};

TEST_F(TheLog, NamesTheSettingsReadWithAddressesMaskedAndSecretsOnlyAsSet)
{
    startup_log::logSettings(posIni("[系统设置]\r\n"
                                    "服务地址=http://shop.example:8765/\r\n"
                                    "url=http://clerk:pw123@shop.example/pos.php?token=tok456#frag789\r\n"
                                    "代理=http=proxyuser:proxypw@10.0.0.1:3128;https=10.0.0.2:3129\r\n"
                                    "本地命令服务=1\r\n"
                                    "本地命令令牌=localtoken\r\n"
                                    "模板市场签名=marketsigning\r\n"));
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("info till.host: settings read from"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("服务地址 http://shop.example:8765/")));
    EXPECT_TRUE(text.contains(QStringLiteral("url http://***@shop.example/pos.php?***#***")));
    EXPECT_TRUE(text.contains(QStringLiteral("代理 http=***@10.0.0.1:3128;https=10.0.0.2:3129")));
    EXPECT_TRUE(text.contains(QStringLiteral("本地命令服务 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("本地命令令牌 set")));
    EXPECT_TRUE(text.contains(QStringLiteral("模板市场签名 set")));
    for (const char* secret : {"pw123", "tok456", "frag789", "proxypw", "localtoken", "marketsigning", "clerk"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(secret))) << secret;
}

TEST_F(TheLog, HoldsDebugLinesOnlyWhen调试模式AsksForThem)
{
    const std::pair<const char*, bool> cases[] = {
        {"[系统设置]\r\n调试模式=1\r\n", true},
        {"[系统设置]\r\n调试模式=0\r\n", false},
        {"[系统设置]\r\n", false},
    };
    int number = 0;
    for (const auto& [content, debug] : cases) {
        startup_log::logSettings(posIni(content));
        const QString line = QStringLiteral("debug line %1.").arg(++number);
        qCDebug(lcCommand).noquote() << line;
        EXPECT_EQ(log().contains(QStringLiteral("debug till.command: ") + line), debug) << content;
    }
}

TEST_F(TheLog, NamesAFailedTerminalCommandWithoutTheValuesSentWithIt)
{
    CommandBuffer buffer;
    RecordingDialogs dialogs;
    JsonCommandChannel channel(buffer, dialogs, [](const nlohmann::ordered_json& object) {
        CommandObject(object).text("波特率");  // a number where text belongs: the read fails
    });
    channel.processEnvelopeText(
        codec::utf8ToAnsi(R"(cmd_body={"cmd":"连接电子秤","波特率":9600,"密码":"hunter2secret"})"));
    channel.processEnvelopeText(codec::utf8ToAnsi(R"(cmd_body={"cmd":"登录","密码":"hunter3secret",)"));

    const QString text = log();
    EXPECT_TRUE(text.contains(
        QStringLiteral("warning till.command: terminal command 连接电子秤 failed: member 波特率 is no text")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("warning till.command: terminal command is no JSON (error 101), <")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("hunter2secret")));
    EXPECT_FALSE(text.contains(QStringLiteral("hunter3secret")));
}

TEST_F(TheLog, NamesARefusedSettingsWriteByCommandAndKeyWithoutTheValue)
{
    TerminalState state;
    SettingsFile mainSettings(codec::utf16ToAnsi(folder.filePath(QStringLiteral("pos.ini"))));
    SettingsFile tempSettings(codec::utf16ToAnsi(folder.filePath(QStringLiteral("qv.ini"))));
    RecordingTerminalWindow window;
    TerminalCommands commands(bridge, state, mainSettings, tempSettings, window, folder.path().toStdString() + "/");
    commands.executeTerminalCommand(
        nlohmann::ordered_json::parse(R"j({"cmd":"写ini","节点":"系统设置","键":"url","值":"pin9911\r\nb=c"})j"));

    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("warning till.command: terminal command 写ini: 写 ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("失败 (section 系统设置, key url)")));
    EXPECT_FALSE(text.contains(QStringLiteral("pin9911")));
}

TEST_F(TheLog, NamesAFailedConsoleCommandWithoutItsValues)
{
    ConsoleChannel console(bridge, "20230605", "/opt/tillhost/tillhost", {});
    CommandFamilies::declareConsoleCommands(console);
    console.setHandler("reg_Write", [](const ConsoleMessage&) { throw std::runtime_error("the store is locked"); });
    console.handleConsoleMessage(QStringLiteral("cmd=reg_Write\r\nkey=Shop\r\nvalue=cardpin4711\r\n"));

    const QString text = log();
    EXPECT_TRUE(
        text.contains(QStringLiteral("warning till.command: console command reg_Write failed: the store is locked")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("cardpin4711")));
}

TEST_F(TheLog, KeepsOnlyTheStartOfAFailuresTextAndNothingTheJsonReaderQuotes)
{
    try {
        const auto parsed = nlohmann::json::parse(R"({"密码":"hunter4secret)");
        ADD_FAILURE() << "the text is no JSON: " << parsed.dump();
    } catch (const nlohmann::json::exception& broken) {
        const QString text = log_redaction::failure(broken.what());
        EXPECT_TRUE(text.startsWith(QStringLiteral("[json.exception.parse_error.101]"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("; last read: ***"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("hunter")));
    }
    const std::string longText(300, 'x');
    EXPECT_EQ(log_redaction::failure(longText.c_str()), QString(120, QLatin1Char('x')) + QStringLiteral("…"));
}

TEST_F(TheLog, MasksWhatOfAnAddressMayCarryASecret)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://shop.example/pos.php", "http://shop.example/pos.php"},
        {"https://shop.example:8443/a/b?user=1&token=x", "https://shop.example:8443/a/b?***"},
        {"http://u:p@shop.example/#secret", "http://***@shop.example/#***"},
        {"file:///opt/tillhost/page.html?x=1", "file:///opt/tillhost/page.html?***"},
        {"not an address with secret", "<26 bytes>"},
        {"", "<0 bytes>"},
    };
    for (const auto& [address, masked] : cases)
        EXPECT_EQ(log_redaction::address(QString::fromUtf8(address)), QString::fromUtf8(masked)) << address;
}

// The tests run as root with QTWEBENGINE_DISABLE_SANDBOX set, as a till must not.
TEST_F(TheLog, WarnsWhenTheHostRunsAsRootOrWithoutChromiumsSandbox)
{
    const QString panel = startup_log::logRunWarnings(
        startup_log::runWarnings(startup_log::RunConditions::forThisProcess()));
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("warning till.host: running as root:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("warning till.host: Chromium's sandbox is off")));
    EXPECT_TRUE(panel.contains(QStringLiteral("root")));
    EXPECT_TRUE(panel.contains(QStringLiteral("沙箱")));

    const startup_log::RunConditions ordinary{false, false, {QStringLiteral("tillhost")}};
    EXPECT_TRUE(startup_log::runWarnings(ordinary).isEmpty());
    const startup_log::RunConditions switchedOff{false, false, {QStringLiteral("--no-sandbox")}};
    EXPECT_EQ(startup_log::runWarnings(switchedOff).size(), 1);
}

}  // namespace
