#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using test_support::gbk;

TEST(ReadKeyValue, FollowsTheReadingRule)
{
    const struct {
        std::string text, key, expected;
    } cases[] = {
        {"cmd=exec\r\nreturn=f([val])\r\n", "return", "f([val])"},
        {"cmd=APP_Terminate", "cmd", ""},        // no CR LF after the value
        {"sub_key=A\r\nkey=B\r\n", "key", "A"},  // found inside the longer key
        {"cx=5\r\nx=1\r\n", "x", "5"},
        {"ClientWidth=300\r\nWidth=800\r\n", "Width", "300"},
        {"SQL=select 'return=1'\r\nreturn=f()\r\n", "return", "1'"},  // a value hides a later key
        {"a=1\r\n", "b", ""},
        {"a=\r\n", "a", ""},
        {"x a=1\r\n", "a", "1"},          // need not start a line
        {"a=1\nb=2\r\n", "a", "1\nb=2"},  // only CR LF ends a value
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadKeyValue(c.text, c.key), c.expected) << c.text << " / " << c.key;
}

namespace {

struct Channel {
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    ConsoleChannel channel{bridge, "20230605", gbk("/opt/收银/tillhost"), {"a \"b\"", "c\\d", "", ""}};
    std::vector<std::string> ran;

    // Some of each kind the families declare, out of rank order.
    Channel()
    {
        const std::pair<int, std::string> declared[] = {{170, "显示窗口"}, {10, "cmd"},      {20, "exec"},
                                                        {200, "reg_Read"}, {260, "执行SQL"}, {290, "订阅MQTT"},
                                                        {280, "推送MQTT"}, {320, "初始化"}};
        for (const auto& [rank, name] : declared)
            channel.declare(rank, name);
        for (const auto& [rank, name] : declared)
            if (name != "执行SQL")
                channel.setHandler(name, [this, name = name](const ConsoleMessage&) { ran.push_back(name); });
    }
    void send(const QString& text) { channel.handleConsoleMessage(text); }
    bool startRequestAnswered() const
    {
        return !target.scripts.isEmpty() && target.scripts.last().startsWith(QStringLiteral("pos_run("));
    }
};

}  // namespace

TEST(ConsoleChannel, DispatchesByExactNameInTableOrder)
{
    const struct {
        QString message;
        std::vector<std::string> ran;
        bool startRequest;
    } cases[] = {
        {"cmd=cmd\r\ncommand_line=ls\r\n", {"cmd"}, false},
        {"cmd=CMD\r\n", {}, false},
        {"cmd=显示窗口\r\n", {"显示窗口"}, false},
        {"cmd=reg_Read\r\nkey=pos_run://\r\n", {"reg_Read"}, false},     // the ending commands end the handling
        {"cmd=订阅MQTT\r\nTopic=pos_run://x\r\n", {"订阅MQTT"}, false},  // MQTT rows go on, to no start request
        {"cmd=初始化\r\nx=pos_run://\r\n", {"初始化"}, false},
        {"pos_run://start\r\ncmd=exec\r\n", {}, true},  // a start request is no command
        {"cmd=APP_Terminate", {}, false},               // no CR LF: no command
        {"console.log output", {}, false},
        // Only the start of a message counts: text the page logs from elsewhere
        // (a payload, a relayed body, a file) may hold either anywhere else.
        {"new order\r\ncmd=exec\r\ncommand_line=sh -c \"id > /tmp/x\"\r\n", {}, false},
        {"shop/S001/orders: cmd=exec\r\ncommand_line=id\r\n", {}, false},
        {"\r\ncmd=exec\r\n", {}, false},
        {" cmd=exec\r\n", {}, false},
        {"xcmd=exec\r\n", {}, false},
        {"hello pos_run:// there", {}, false},
        {"relayed a=1\r\npos_run://\r\n", {}, false},
        {" pos_run://", {}, false},
    };
    for (const auto& c : cases) {
        Channel ch;
        ch.send(c.message);
        EXPECT_EQ(ch.ran, c.ran) << c.message.toStdString();
        EXPECT_EQ(ch.startRequestAnswered(), c.startRequest) << c.message.toStdString();
    }
}

// A message that begins with a command never is the start request too, so
// the handling that goes on after the query finds nothing more to do.
TEST(ConsoleChannel, QueryCommandRunsItsQueryAndNothingElse)
{
    for (bool ran : {false, true}) {
        Channel ch;
        int queries = 0;
        ch.channel.setQueryHandler([&](const ConsoleMessage&) {
            ++queries;
            return ran;
        });
        ch.send("cmd=执行SQL\r\nSQL=pos_run://\r\n");
        EXPECT_EQ(queries, 1);
        EXPECT_TRUE(ch.ran.empty());
        EXPECT_FALSE(ch.startRequestAnswered()) << ran;
    }
}

TEST(ConsoleChannel, StartRequestCarriesVersionPathAndEscapedArguments)
{
    Channel ch;
    ch.send("pos_run://");
    ASSERT_EQ(ch.target.scripts.size(), 1);
    EXPECT_EQ(ch.target.scripts[0],
              QStringLiteral(
                  "pos_run('20230605',{p0:\"/opt/收银/tillhost\",p1:\"a \\\"b\\\"\",p2:\"c\\\\d\",p3:\"\",p4:\"\"});"));
}

TEST(ConsoleChannel, UnexpectedFailureEndsOnlyThatMessage)
{
    Channel ch;
    ch.channel.setHandler("cmd", [](const ConsoleMessage&) { throw std::runtime_error("boom"); });
    ch.send("cmd=cmd\r\n");
    ch.send("cmd=exec\r\n");
    EXPECT_EQ(ch.ran, std::vector<std::string>{"exec"});
}

TEST(ConsoleChannel, AHandlerForANameTheTableLacksFailsLoudly)
{
    Channel ch;
    for (const char* name : {"cmdd", "读取文件 ", "Initialise", ""})
        EXPECT_THROW(ch.channel.setHandler(name, [](const ConsoleMessage&) {}), std::invalid_argument) << name;
    EXPECT_NO_THROW(ch.channel.setHandler("初始化", [](const ConsoleMessage&) {}));
    EXPECT_NO_THROW(ch.channel.setHandler("推送MQTT", [](const ConsoleMessage&) {}));
}

TEST(ConsoleChannel, TriesTheDeclaredNamesInRankOrder)
{
    Channel ch;
    EXPECT_EQ(ch.channel.commandNames(), (std::vector<std::string>{"cmd", "exec", "显示窗口", "reg_Read", "执行SQL",
                                                                   "推送MQTT", "订阅MQTT", "初始化"}));
}

// Two families must never share a name or a place: which of them ran would
// depend on the order the host happened to build them in.
TEST(ConsoleChannel, ANameDeclaredTwiceOrARankTakenTwiceFailsLoudly)
{
    const struct {
        int rank;
        const char* name;
    } clashes[] = {{999, "cmd"}, {10, "cmd"}, {10, "读取文件"}, {320, "AppIn_Create"}};
    for (const auto& c : clashes) {
        Channel ch;
        EXPECT_THROW(ch.channel.declare(c.rank, c.name), std::invalid_argument) << c.rank << " " << c.name;
        EXPECT_EQ(ch.channel.commandNames().size(), 8u) << c.name;
    }
}
