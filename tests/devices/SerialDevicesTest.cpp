// The price display and the scale on real serial lines (socat pty pairs): the
// bytes each command sends, the line's settings, connect failures, and the
// scale's blocks on their way to the page.

#include "DeviceRig.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/PtyPair.h"
#include "support/TestSupport.h"

#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

using nlohmann::ordered_json;
using test_support::gbk;
using test_support::PtyPair;
using test_support::waitUntil;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// The frame for one amount: clear, lamp, amount, CR.
QByteArray frame(char lamp, const char* amount)
{
    return bytes({0x0C, 0x1B, 's', lamp, 0x1B, 'Q', 'A'}) + amount + '\r';
}

class SerialDevices : public ::testing::Test {
protected:
    RecordingScriptTarget target;
    DeviceRig rig{target};
    PtyPair line;

    void SetUp() override { ASSERT_TRUE(line.start()); }

    void connectDisplay(const ordered_json& extra = ordered_json::object())
    {
        ordered_json command = {{"cmd", "连接价格显示器"}, {"串口", line.hostPort().toStdString()}};
        command.update(extra);
        rig.run(command);
    }
    void connectScale() { rig.run({{"cmd", "连接电子秤"}, {"串口", line.hostPort().toStdString()}}); }
    void show(const char* type, const char* amount)
    {
        rig.run({{"cmd", "写价格显示器"}, {"类型", type}, {"金额", amount}});
    }

    // The line's settings as the kernel holds them (termios belong to the tty, not to one opener).
    termios hostSideSettings() const
    {
        termios settings{};
        const int fd = ::open(QFile::encodeName(line.hostPort()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        ::tcgetattr(fd, &settings);
        ::close(fd);
        return settings;
    }
};

}  // namespace

TEST_F(SerialDevices, EachAmountReachesTheDisplayAsItsFrameInTheOrderWritten)
{
    connectDisplay();
    ASSERT_TRUE(rig.dialogs.messages.empty());
    show("总计", "12.5");
    show("单价", "");
    show("称重", "8");  // no such type: the display is only cleared
    show("找零", "-3");
    show("收款", "100");
    const QByteArray expected = frame('2', "12.50") + frame('1', "0.00") + bytes({0x0C}) + frame('4', "-3.00") +
                                frame('3', "100.00");
    EXPECT_EQ(line.waitForDeviceBytes(expected.size()).toHex(' '), expected.toHex(' '));
}

TEST_F(SerialDevices, TheTotalOf12Point5IsTheseBytesExactly)
{
    connectDisplay();
    show("总计", "12.5");
    EXPECT_EQ(line.waitForDeviceBytes(13).toHex(' '), QByteArray("0c 1b 73 32 1b 51 41 31 32 2e 35 30 0d"));
}

TEST_F(SerialDevices, AConnectSetsTheLineUpAndASecondConnectReopensItWithItsOwnSettings)
{
    connectDisplay();
    termios settings = hostSideSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B2400));
    EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(settings.c_cflag & (PARENB | CSTOPB));
    EXPECT_TRUE((settings.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF));
    EXPECT_FALSE(settings.c_iflag & (IXANY | INPCK | ISTRIP | PARMRK));
    EXPECT_EQ(settings.c_cc[VSTART], 0x11);
    EXPECT_EQ(settings.c_cc[VSTOP], 0x13);

    connectDisplay({{"波特率", "19200"}, {"读超时", "450"}});
    settings = hostSideSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B19200));
    show("总计", "1");
    EXPECT_EQ(line.waitForDeviceBytes(9), frame('2', "1.00"));

    rig.run({{"cmd", "断开价格显示器"}});
    connectScale();  // the scale's own default
    settings = hostSideSettings();
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B9600));
    EXPECT_TRUE(rig.dialogs.messages.empty());
}

TEST_F(SerialDevices, AFailedConnectTellsThePortNameInABoxCaptionedByTheCommand)
{
    const std::string missing = line.hostPort().toStdString() + "-missing";
    const struct {
        ordered_json command;
        QString text;
        QString caption;
    } cases[] = {
        {{{"cmd", "连接价格显示器"}, {"串口", missing}},
         QString::fromStdString("串口" + missing + "连接失败，请确认该串口有效且未被其他程序占用！"),
         QStringLiteral("连接价格显示器")},
        {{{"cmd", "连接电子秤"}, {"串口", "COM99"}},
         QStringLiteral("串口COM99连接失败，请确认该串口有效且未被其他程序占用！"),
         QStringLiteral("连接电子秤")},
        {{{"cmd", "连接电子秤"}, {"串口", line.hostPort().toStdString()}, {"波特率", 9600}},
         QStringLiteral("串口") + line.hostPort() + QStringLiteral("连接失败，请确认该串口有效且未被其他程序占用！"),
         QStringLiteral("连接电子秤")},
        // A port that is no text fails too, and the box shows what the page sent.
        {{{"cmd", "连接价格显示器"}, {"串口", 2}},
         QStringLiteral("串口2连接失败，请确认该串口有效且未被其他程序占用！"),
         QStringLiteral("连接价格显示器")},
        {{{"cmd", "连接电子秤"}, {"串口", true}},
         QStringLiteral("串口true连接失败，请确认该串口有效且未被其他程序占用！"),
         QStringLiteral("连接电子秤")},
        {{{"cmd", "连接价格显示器"}, {"串口", {1, 2}}},
         QStringLiteral("串口连接失败，请确认该串口有效且未被其他程序占用！"),
         QStringLiteral("连接价格显示器")},
    };
    for (const auto& c : cases) {
        rig.dialogs.messages.clear();
        rig.run(c.command);
        ASSERT_EQ(rig.dialogs.messages.size(), 1u) << c.command.dump();
        EXPECT_EQ(rig.dialogs.messages[0].text, c.text);
        EXPECT_EQ(rig.dialogs.messages[0].caption, c.caption);
        EXPECT_EQ(rig.dialogs.messages[0].icon, Dialogs::Icon::Information);
    }
}

TEST_F(SerialDevices, AFailedConnectLeavesThePortClosed)
{
    connectDisplay();
    connectDisplay({{"波特率", "0"}});
    EXPECT_EQ(rig.dialogs.messages.size(), 1u);
    show("总计", "2");
    connectDisplay();
    show("总计", "3");
    EXPECT_EQ(line.waitForDeviceBytes(9), frame('2', "3.00"));  // nothing of the amount 2
}

TEST_F(SerialDevices, WritesToAClosedPortSendNothingAndSayNothing)
{
    show("总计", "1");
    rig.run({{"写电子秤", "W"}});
    connectDisplay();
    rig.run({{"cmd", "断开价格显示器"}});
    show("总计", "2");
    connectDisplay();
    show("总计", "3");
    EXPECT_EQ(line.waitForDeviceBytes(9), frame('2', "3.00"));
    EXPECT_TRUE(rig.dialogs.messages.empty());
}

TEST_F(SerialDevices, TheScaleRiderSendsItsTextsBytesUnchangedInOneWrite)
{
    connectScale();
    // Zero bytes and the flow-control characters go out as they are; Chinese in the code page.
    rig.run({{"写电子秤", std::string("R\x00\x11\x13称重\r\n", 12)}});
    rig.run({{"写电子秤", "P"}});
    const QByteArray expected = QByteArray("R\x00\x11\x13", 4) + QByteArray::fromStdString(gbk("称重")) + "\r\nP";
    EXPECT_EQ(line.waitForDeviceBytes(expected.size()).toHex(' '), expected.toHex(' '));
}

TEST_F(SerialDevices, ScaleBlocksRunTheRegisteredTemplateWhichOutlivesAReconnect)
{
    connectScale();
    rig.devices.onScaleData("lost\r\n");  // a block before any template is dropped, not kept for one
    EXPECT_TRUE(target.scripts.isEmpty());
    rig.run({{"读电子秤", "onWeight('[val]')"}});
    ASSERT_TRUE(line.sendFromDevice("1.250kg\r\n"));
    ASSERT_TRUE(waitUntil([&] { return !target.scripts.isEmpty(); }));
    EXPECT_EQ(target.scripts.join('|'), QStringLiteral("onWeight('1.250kg#13#10')"));

    rig.run({{"cmd", "断开电子秤"}});
    connectScale();
    target.scripts.clear();
    ASSERT_TRUE(line.sendFromDevice("2.5"));
    ASSERT_TRUE(waitUntil([&] { return !target.scripts.isEmpty(); }));
    EXPECT_EQ(target.scripts.join('|'), QStringLiteral("onWeight('2.5')"));
}

// A scale that sends its reading a byte at a time gives the page one block,
// once the line has been quiet for the read interval.
TEST_F(SerialDevices, ScaleBytesGatherIntoOneBlockUntilTheLineFallsQuiet)
{
    rig.run({{"cmd", "连接电子秤"}, {"串口", line.hostPort().toStdString()}, {"读超时", "1000"}});
    rig.run({{"读电子秤", "onWeight('[val]')"}});
    const auto runEventsFor = [](std::chrono::milliseconds span) { waitUntil([] { return false; }, span); };
    for (const char byte : QByteArray("  1.234kg\r\n")) {
        ASSERT_TRUE(line.sendFromDevice(QByteArray(1, byte)));
        runEventsFor(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(waitUntil([&] { return !target.scripts.isEmpty(); }));
    // The next reading, after the pause, is a block of its own.
    ASSERT_TRUE(line.sendFromDevice("  2.000kg\r\n"));
    ASSERT_TRUE(waitUntil([&] { return target.scripts.size() >= 2; }));
    // Bytes still gathering when the line closes are handed on, not lost.
    ASSERT_TRUE(line.sendFromDevice("3.5"));
    runEventsFor(std::chrono::milliseconds(50));
    rig.run({{"cmd", "断开电子秤"}});
    EXPECT_EQ(target.scripts,
              QStringList({QStringLiteral("onWeight('  1.234kg#13#10')"), QStringLiteral("onWeight('  2.000kg#13#10')"),
                           QStringLiteral("onWeight('3.5')")}));
}

TEST_F(SerialDevices, APortTheOtherDeviceHoldsCountsAsTaken)
{
    connectDisplay();
    connectScale();
    ASSERT_EQ(rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(rig.dialogs.messages[0].caption, QStringLiteral("连接电子秤"));
    show("总计", "4");  // the display keeps its line
    EXPECT_EQ(line.waitForDeviceBytes(9), frame('2', "4.00"));
}
