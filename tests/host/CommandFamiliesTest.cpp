// The console channel's table as the families' entries assemble it: pages
// rely on the order the names are tried in, so it is held here, whole.

#include "bridge/ConsoleChannel.h"
#include "bridge/ScriptBridge.h"
#include "doubles/RecordingScriptTarget.h"
#include "host/CommandFamilies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Members are built in declaration order, so the target exists before the bridge that refers to
// it, and the bridge before the console. The constructor body then fills the console's table.
struct DeclaredConsole {
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    ConsoleChannel console{bridge, "20230605", "/opt/tillhost/tillhost", {}};

    DeclaredConsole() { CommandFamilies::declareConsoleCommands(console); }
};

}  // namespace

TEST(CommandFamilies, AssembleTheConsoleTableInTheOrderPagesRelyOn)
{
    // The whole table is compared, order included, so a name that is moved, added or dropped fails
    // here.
    const std::vector<std::string> expected = {"cmd",
                                               "exec",
                                               "SQLite_Create",
                                               "SQLite_GetTable",
                                               "SQLite_Free",
                                               "AppIn_Create",
                                               "AppIn_Hand_Get",
                                               "AppIn_WinSize_Set",
                                               "AppIn_WinMax_Set",
                                               "AppIn_Close",
                                               "RegisterWindowMessage",
                                               "GetWindowMessageId",
                                               "SendWindowMessage",
                                               "APP_Terminate",
                                               "APP_Mutex",
                                               "chdir",
                                               "显示窗口",
                                               "隐藏窗口",
                                               "reg_Write",
                                               "reg_Read",
                                               "reg_Del",
                                               "reg_DelKey",
                                               "读取文件",
                                               "写入文件",
                                               "创建ACCESS",
                                               "执行SQL",
                                               "连接MQTT",
                                               "推送MQTT",
                                               "发送心跳MQTT",
                                               "订阅MQTT",
                                               "取消订阅MQTT",
                                               "初始化"};
    DeclaredConsole declared;
    // EXPECT_EQ on two vectors compares both their length and their order.
    EXPECT_EQ(declared.console.commandNames(), expected);
}

// Each terminal command and rider key has one owner: the dispatch itself or one family.
TEST(CommandFamilies, DeclareEveryTerminalNameOnce)
{
    // A name declared twice in either list makes the set smaller than the vector it came from.
    for (const auto& names : {CommandFamilies::terminalCommandNames(), CommandFamilies::terminalRiderKeys()}) {
        const std::set<std::string> distinct(names.begin(), names.end());
        EXPECT_EQ(distinct.size(), names.size());
    }
    const std::vector<std::string> commands = CommandFamilies::terminalCommandNames();
    // Each of these names must be among the terminal commands. A failure prints the missing name.
    for (const char* handedOn : {"启动服务器", "下载", "打印", "开钱箱", "连接电子秤"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), handedOn), commands.end()) << handedOn;
    const std::vector<std::string> riders = CommandFamilies::terminalRiderKeys();
    // These two names are checked among the rider keys, not the commands.
    for (const char* handedOn : {"写电子秤", "读电子秤"})
        EXPECT_NE(std::find(riders.begin(), riders.end(), handedOn), riders.end()) << handedOn;
}
