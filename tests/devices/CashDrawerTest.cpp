// The cash drawer's kick as a raw job to a private CUPS scheduler whose
// default queue copies each job to a file, and what happens without a printer.

#include "DeviceRig.h"
#include "devices/CashDrawer.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/PrivateCups.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <gtest/gtest.h>

using test_support::waitUntil;

namespace {

// The names of the jobs the scheduler has seen, done or not.
QStringList jobTitles()
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QString::fromUtf8(jobs[i].title);
    cupsFreeJobs(count, jobs);
    return titles;
}

class CashDrawer : public ::testing::Test {
protected:
    RecordingScriptTarget target;
    DeviceRig rig{target};

    void SetUp() override
    {
        // Nothing outside the test may choose the printer.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");
    }

    // libcups keeps the scheduler it was first given; each case names its own.
    static void useScheduler(const QString& socket) { cupsSetServer(QFile::encodeName(socket).constData()); }
};

}  // namespace

TEST_F(CashDrawer, TheKickGoesToTheDefaultPrinterAsOneRawJobNamedForIt)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.start(QStringLiteral("receipt"))) << cups.error().toStdString();
    useScheduler(cups.socketPath());
    EXPECT_TRUE(OpenCashDrawer());
    rig.run({{"cmd", "开钱箱"}});
    ASSERT_TRUE(waitUntil([&] { return cups.capturedJobs().size() == 2; }));
    for (const QString& job : cups.capturedJobs())
        EXPECT_EQ(test_support::readFile(job).toHex(' '), QByteArray("1b 70 00 ff ff"));
    EXPECT_EQ(jobTitles(), QStringList({QStringLiteral("开钱箱"), QStringLiteral("开钱箱")}));
    EXPECT_TRUE(rig.dialogs.messages.empty());
}

TEST_F(CashDrawer, WithoutAPrinterNothingHappensAndNothingIsShown)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.start(QString())) << cups.error().toStdString();
    useScheduler(cups.socketPath());
    EXPECT_FALSE(OpenCashDrawer());
    rig.run({{"cmd", "开钱箱"}});
    EXPECT_TRUE(rig.dialogs.messages.empty());
    EXPECT_TRUE(target.scripts.isEmpty());
}

TEST_F(CashDrawer, ASchedulerThatIsNotThereOrNeverAnswersCountsAsNoPrinter)
{
    QTemporaryDir dir;
    useScheduler(dir.filePath(QStringLiteral("absent.sock")));
    EXPECT_FALSE(OpenCashDrawer());

    // Takes connections (the kernel queues them) and never says a word.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(dir.filePath(QStringLiteral("silent.sock"))));
    useScheduler(silent.fullServerName());
    EXPECT_FALSE(OpenCashDrawer());
    EXPECT_TRUE(rig.dialogs.messages.empty());
}
