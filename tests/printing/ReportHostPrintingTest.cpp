#include "support/PrivateCups.h"

#include "common/Codec.h"
#include "printing/ReportHost.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"
#include "support/TestSupport.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Receipt {
    QTemporaryDir dir;
    ReportHost reportHost{dir.path().toStdString()};
    Receipt()
    {
        report::ReportVariables::global().clear();
        const QString templates = QString::fromUtf8(qgetenv("TILL_SOURCE_DIR")) + QStringLiteral("/examples/templates/");
        reportHost.CreateUserData(1, {"", codec::utf8ToAnsi(test_support::readFile(templates + "receipt58.sample.json").toStdString()), "JSON"});
        reportHost.LoadTemplate(codec::utf16ToAnsi(templates + "receipt58.rmf"));
    }
};

}  // namespace

class ReportPrinting : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        cups = new PrivateCups;
        if (!cups->start(QStringLiteral("receipts")))
            FAIL() << cups->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete cups;
        cups = nullptr;
    }
    static bool waitForJobs(int count)
    {
        return test_support::waitUntil([&] { return cups->capturedJobs().size() >= count; }, std::chrono::seconds(30));
    }
    static PrivateCups* cups;
};
PrivateCups* ReportPrinting::cups = nullptr;

TEST_F(ReportPrinting, CopiesAreSeparateJobsOnTheNamedQueue)
{
    Receipt receipt;
    receipt.reportHost.SetPrinterName("receipts");
    receipt.reportHost.SetPrintDialog(false);
    const int before = int(cups->capturedJobs().size());
    ASSERT_TRUE(receipt.reportHost.PrintReport(3));
    ASSERT_TRUE(waitForJobs(before + 3)) << cups->capturedJobs().size();
    const QStringList jobs = cups->capturedJobs().mid(before);
    EXPECT_EQ(jobs.size(), 3);
    for (const QString& job : jobs) {
        const QString text = pdfText(job);
        EXPECT_TRUE(text.contains(QString::fromUtf8("一号店"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("壹拾贰元伍角整")));
    }
}

TEST_F(ReportPrinting, ThePrintDialogComesBeforeEveryCopyAndCanCancel)
{
    Receipt receipt;
    int shown = 0;
    bool accept = true;
    receipt.reportHost.report().setPrintDialogFunction([&](QPrinter& printer, QWidget*) {
        ++shown;
        EXPECT_EQ(printer.printerName(), QStringLiteral("receipts"));  // the default queue
        return accept;
    });
    const int before = int(cups->capturedJobs().size());
    ASSERT_TRUE(receipt.reportHost.PrintReport(2));
    EXPECT_EQ(shown, 2);
    ASSERT_TRUE(waitForJobs(before + 2));

    accept = false;
    EXPECT_FALSE(receipt.reportHost.PrintReport(2));  // each copy's dialog cancelled
    EXPECT_EQ(shown, 4);
    receipt.reportHost.SetPrintDialog(false);
    ASSERT_TRUE(receipt.reportHost.PrintReport(0));  // zero copies print one
    EXPECT_EQ(shown, 4);
    ASSERT_TRUE(waitForJobs(before + 3));
    EXPECT_EQ(cups->capturedJobs().size(), before + 3);
}

TEST_F(ReportPrinting, AnUnknownPrinterFails)
{
    Receipt receipt;
    receipt.reportHost.SetPrintDialog(false);
    receipt.reportHost.SetPrinterName("no-such-queue");
    EXPECT_THROW(receipt.reportHost.PrintReport(1), report::ReportError);
}
