/*
 * Tests that WindowCommands::initialise turns one console message of key=value lines into calls on
 * a recording main window and into settings kept in WindowReports. The call list is compared
 * exactly, so the order of the calls and any missing or extra call all count. The cases cover how
 * sizes are read and combined, how GBK texts become UTF-8 arguments, and which close and resize
 * settings survive a later message that leaves them empty.
 */
#include "commands/system/WindowCommands.h"
#include "commands/WindowReports.h"
#include "doubles/RecordingMainWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using test_support::gbk;

TEST(Initialise, AppliesKeysInTheirOrderWithTheReadingRule)
{
    using Calls = std::vector<std::string>;
    // A size is applied only when width plus height is not zero, and the sum is taken without int
    // overflow. For example, -5 and 805 give 800 and are applied, -5 and 5 give 0 and are not, and
    // two of -2147483648 do not wrap to zero. A value that is not plain decimal, such as abc or
    // 0x320, counts as zero.
    const struct {
        std::string message;
        Calls calls;
    } cases[] = {
        {"cmd=x\r\n", {"hidePanel"}},
        {"Width=800\r\n", {"hidePanel", "outer 800x0"}},
        // "Width" and "Height" are found inside the longer keys.
        {"ClientWidth=300\r\nClientHeight=200\r\n", {"hidePanel", "outer 300x200", "client 300x200"}},
        {"Width=640\r\nHeight=480\r\nClientWidth=600\r\nClientHeight=400\r\n",
         {"hidePanel", "outer 640x480", "client 600x400"}},
        {"Width=abc\r\nHeight=0\r\n", {"hidePanel"}},
        {"Width=0x320\r\nHeight=0X10\r\n", {"hidePanel"}},  // decimal only
        {"Width=-5\r\nHeight=+805\r\n", {"hidePanel", "outer -5x805"}},
        {"Width=-5\r\nHeight=5\r\n", {"hidePanel"}},                 // the sum is zero
        {"ClientWidth=-2147483648\r\nClientHeight=-2147483648\r\n",  // no overflow into zero
         {"hidePanel", "outer -2147483648x-2147483648", "client -2147483648x-2147483648"}},
        {"IconVisible=0\r\nShowHint=true\r\nMinimizeToTray=1\r\n", {"minimizeToTray", "hidePanel"}},
        {"WindowState=wsMaximized\r\nBorderIcons=1\r\nHideHint=1\r\nShowHint=1\r\n",
         {"hintOn", "hintOff", "borderIcons", "hidePanel", "state 2"}},
        {"WindowState=maximized\r\n", {"hidePanel"}},
    };
    // Fresh state and window for each case, so calls from one message never show up in the next.
    for (const auto& c : cases) {
        WindowReports state;
        RecordingMainWindow window;
        // The WindowCommands object is a temporary; its effects remain only in the recording
        // window and the state.
        WindowCommands(state, window).initialise(ConsoleMessage{c.message});
        EXPECT_EQ(window.calls, c.calls) << c.message;
    }
}

TEST(Initialise, TextsArriveFromTheCodePage)
{
    WindowReports state;
    RecordingMainWindow window;
    WindowCommands(state, window)
        .initialise(ConsoleMessage{
            gbk("标题=收银台\r\nTrayIconHint=提示\r\nTrayIconText=收\r\nHideMainForm=1\r\nShowMainForm=1\r\n")});
    // The calls come in a fixed order: title, tray text, tray hint, hide and show, then hidePanel
    // last. That order is not the order of the keys in the message, which gives the hint before
    // the text.
    const std::vector<std::string> expected = {"title 收银台", "trayText 收",  "trayHint 提示",
                                               "hideMainForm", "showMainForm", "hidePanel"};
    EXPECT_EQ(window.calls, expected);
}

TEST(Initialise, StoresCloseAndResizeSettingsOnlyWhenGiven)
{
    WindowReports state;
    RecordingMainWindow window;
    WindowCommands commands(state, window);
    commands.initialise(ConsoleMessage{"CloseAction=caNone\r\nCloseEvent=c([val])\r\nResizeEvent=r([val])\r\n"});
    EXPECT_EQ(state.closeAction, "caNone");
    EXPECT_EQ(state.closeScript, "c([val])");
    EXPECT_EQ(state.resizeScript, "r([val])");
    // Empty values do not clear what an earlier message set, so both settings keep their first
    // values.
    commands.initialise(ConsoleMessage{"CloseAction=\r\nCloseEvent=\r\n"});
    EXPECT_EQ(state.closeAction, "caNone");
    EXPECT_EQ(state.closeScript, "c([val])");
}
