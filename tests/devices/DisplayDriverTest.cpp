// Driver mode: with "kxwg.exe" in the host's folder, amounts go to the display
// driver's window (the reference driver of examples/display-driver, on this
// test's own X server) and not to the serial line.

#include "DeafWindow.h"
#include "DeviceRig.h"
#include "devices/DisplayDriver.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/PtyPair.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using test_support::gbk;
using test_support::waitUntil;

namespace {

class ReferenceDriver {
public:
    ~ReferenceDriver() { test_support::stopProcess(process_); }

    // Starts the driver and waits until its window can be found.
    bool start()
    {
        process_.start(QString::fromLocal8Bit(qgetenv("TILL_BINARY_DIR")) + QStringLiteral("/bin/display-driver"), {});
        return process_.waitForStarted(10000) && waitUntil([&] { return output().contains("ready\n"); });
    }

    // The bytes of each message the driver took, oldest first.
    QList<QByteArray> messages()
    {
        QList<QByteArray> taken;
        for (const QByteArray& line : output().split('\n')) {
            if (line.startsWith("message "))
                taken << QByteArray::fromHex(line.mid(8));
        }
        return taken;
    }

private:
    const QByteArray& output()
    {
        output_ += process_.readAllStandardOutput();
        return output_;
    }

    QProcess process_;
    QByteArray output_;
};

class DriverMode : public ::testing::Test {
protected:
    RecordingScriptTarget target;
    DeviceRig rig{target};
    test_support::PtyPair line;

    void SetUp() override
    {
        ASSERT_TRUE(line.start());
        rig.run({{"cmd", "连接价格显示器"}, {"串口", line.hostPort().toStdString()}});
        installDriver(true);
    }

    void installDriver(bool installed)
    {
        const QString file = rig.programDir.filePath(QStringLiteral("kxwg.exe"));
        if (installed)
            ASSERT_TRUE(test_support::writeFile(file, {}));
        else
            ASSERT_TRUE(QFile::remove(file));
    }

    void show(const char* type, const char* amount)
    {
        rig.run({{"cmd", "写价格显示器"}, {"类型", type}, {"金额", amount}});
    }

    // Only the frame written after driver mode ended reaches the line.
    void expectNothingOnTheLineInDriverMode()
    {
        installDriver(false);
        show("总计", "1");
        EXPECT_EQ(line.waitForDeviceBytes(9), QByteArray("\x0C\x1Bs2\x1BQA1.00\r"));
    }
};

}  // namespace

TEST_F(DriverMode, TheDriverGetsTheTypeAndTheAmountAsGivenAndTheLineGetsNothing)
{
    ReferenceDriver driver;
    ASSERT_TRUE(driver.start());
    show("找零", "5");
    show("总计", "12.5");
    ASSERT_TRUE(waitUntil([&] { return driver.messages().size() == 2; }));
    const QList<QByteArray> messages = driver.messages();
    const std::string first = gbk("cmd=数据\r\nleixing=找零\r\nMoney_String=5\r\n");
    EXPECT_EQ(messages[0], QByteArray(first.c_str(), qsizetype(first.size() + 1)));  // with its zero byte
    const std::string second = gbk("cmd=数据\r\nleixing=总计\r\nMoney_String=12.5\r\n");
    EXPECT_EQ(messages[1], QByteArray(second.c_str(), qsizetype(second.size() + 1)));
    expectNothingOnTheLineInDriverMode();
}

TEST_F(DriverMode, WithoutTheDriverRunningTheAmountIsDroppedSilently)
{
    EXPECT_FALSE(display_driver::SendToDisplayDriver("x"));
    show("找零", "5");
    EXPECT_TRUE(rig.dialogs.messages.empty());
    EXPECT_TRUE(target.scripts.isEmpty());
    expectNothingOnTheLineInDriverMode();
}

TEST_F(DriverMode, SendingTellsWhetherTheDriversWindowWasThere)
{
    ReferenceDriver driver;
    ASSERT_TRUE(driver.start());
    EXPECT_TRUE(display_driver::SendToDisplayDriver(QByteArray("a\0b", 3)));
    ASSERT_TRUE(waitUntil([&] { return driver.messages().size() == 1; }));
    EXPECT_EQ(driver.messages()[0], QByteArray("a\0b", 3));
}

TEST(DisplayDriverWindow, OnlyTheDriversClassAndTitleCountAndADriverThatNeverAnswersDoesNotHoldTheHost)
{
    {
        const DeafWindow otherClass("Notepad", "客显驱动");
        const DeafWindow otherTitle("TForm1", "客显驱动 (旧)");
        EXPECT_FALSE(display_driver::SendToDisplayDriver("x"));
    }
    const DeafWindow deaf("TForm1", "客显驱动");
    EXPECT_TRUE(display_driver::SendToDisplayDriver("x"));  // found; the wait for its answer ends
}
