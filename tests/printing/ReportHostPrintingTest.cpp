/*
 * Checks that receipts printed through the report host and through the print command reach a
 * private CUPS spooler as one job per copy. One PrivateCups instance with a queue named "receipts"
 * is started for the whole suite and deleted after it. Captured jobs from earlier tests stay in
 * its list, so each test notes the count before printing, waits for it to grow, and looks only at
 * the new entries. Receipt prints the sample receipt the way the print command does, while
 * PrintCommandSetup drives the whole command with a dialog hook that counts and cancels. Each job
 * file is read back with pdftotext to find the printed amount text.
 */
#include "support/PrivateCups.h"

#include "commands/CommandObject.h"
#include "common/Codec.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "printing/PrintCommands.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"
#include "report/designer/ReportWindows.h"
#include "reporthost/ReportHost.h"
#include "support/TestSupport.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs pdftotext with "-" so the text comes on standard output, and waits up to 30 s. A missing
// tool or a timeout gives empty or partial text, so the contains checks fail instead of hanging.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Members are built in declaration order: reportHost needs dir's path and windows needs
// reportHost's report, so this order must be kept.
struct Receipt {
    QTemporaryDir dir;
    ReportHost reportHost{dir.path().toStdString()};
    report::ReportWindows windows{reportHost.report()};
    Receipt()
    {
        // ReportVariables::global() is shared by the whole process, so values set by an earlier
        // test are cleared before the template runs.
        report::ReportVariables::global().clear();
        // TILL_SOURCE_DIR must name the source tree; if it is unset, the path becomes
        // "/examples/templates/" and reading the sample files fails.
        const QString templates = QString::fromUtf8(qgetenv("TILL_SOURCE_DIR")) +
                                  QStringLiteral("/examples/templates/");
        // Data set 1 gets the sample JSON converted from UTF-8 to the ANSI code page and tagged
        // "JSON". The template is loaded after the data.
        reportHost.createUserData(
            1,
            {"", codec::utf8ToAnsi(test_support::readFile(templates + "receipt58.sample.json").toStdString()), "JSON"});
        reportHost.loadTemplate(codec::utf16ToAnsi(templates + "receipt58.rmf"));
    }
    // As the print command prints: to the named printer, else the default destination.
    bool print(int copies)
    {
        reportHost.useDefaultPrinterUnlessNamed();
        return windows.printReport(copies);
    }
};

}  // namespace

class ReportPrinting : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One spooler serves every test in the suite; if it fails to start, its error text is
        // reported as the failure.
        cups = new PrivateCups;
        if (!cups->start(QStringLiteral("receipts")))
            FAIL() << cups->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete cups;
        cups = nullptr;
    }
    // Polls until at least count jobs are captured, for up to 30 s. Because the check is ">=",
    // extra jobs pass here and are caught by the exact size checks that follow.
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
    receipt.reportHost.setPrinterName("receipts");
    receipt.reportHost.setPrintDialog(false);
    // Jobs from earlier tests are still listed, so this test counts only what lies past this
    // baseline.
    const int before = int(cups->capturedJobs().size());
    ASSERT_TRUE(receipt.print(3));
    ASSERT_TRUE(waitForJobs(before + 3)) << cups->capturedJobs().size();
    const QStringList jobs = cups->capturedJobs().mid(before);
    EXPECT_EQ(jobs.size(), 3);
    for (const QString& job : jobs) {
        const QString text = pdfText(job);
        // Every copy is a complete job, so each one must hold the whole receipt text.
        EXPECT_TRUE(text.contains(QString::fromUtf8("一号店"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("壹拾贰元伍角整")));
    }
}

TEST_F(ReportPrinting, ThePrintDialogComesBeforeEveryCopyAndCanCancel)
{
    Receipt receipt;
    int shown = 0;
    bool accept = true;
    // No printer name is set, so the printer shown is the spooler's default queue. The hook's
    // return value decides whether that copy prints.
    receipt.windows.setPrintDialogFunction([&](QPrinter& printer, QWidget*) {
        ++shown;
        EXPECT_EQ(printer.printerName(), QStringLiteral("receipts"));  // the default queue
        return accept;
    });
    const int before = int(cups->capturedJobs().size());
    ASSERT_TRUE(receipt.print(2));
    // Two copies show the dialog twice and add two jobs.
    EXPECT_EQ(shown, 2);
    ASSERT_TRUE(waitForJobs(before + 2));

    accept = false;
    // Every copy's dialog is still shown (shown goes from 2 to 4), and print returns false when
    // they are refused.
    EXPECT_FALSE(receipt.print(2));  // each copy's dialog cancelled
    EXPECT_EQ(shown, 4);
    receipt.reportHost.setPrintDialog(false);
    // With the dialog off, shown stays at 4. Expected total: 2 accepted earlier + 0 cancelled + 1
    // here = before + 3.
    ASSERT_TRUE(receipt.print(0));  // zero copies print one
    EXPECT_EQ(shown, 4);
    ASSERT_TRUE(waitForJobs(before + 3));
    // Exact equality shows the two cancelled copies added no job after the wait.
    EXPECT_EQ(cups->capturedJobs().size(), before + 3);
}

TEST_F(ReportPrinting, AnUnknownPrinterFails)
{
    Receipt receipt;
    receipt.reportHost.setPrintDialog(false);
    // An unknown queue is reported by throwing ReportError, not by print returning false.
    receipt.reportHost.setPrinterName("no-such-queue");
    EXPECT_THROW(receipt.print(1), report::ReportError);
}

namespace {

// The print command with the sample receipt in its store, printing to the
// spooler's default destination.
struct PrintCommandSetup {
    QTemporaryDir programDir;
    RecordingDialogs dialogs;
    RecordingMainWindow window;
    int dialogsShown = 0;
    // The program folder is given with a trailing slash. The dialog hook counts each call and
    // always refuses.
    PrintCommands print{dialogs, window, programDir.path().toStdString() + "/", {}, [this](QPrinter&, QWidget*) {
                            ++dialogsShown;
                            return false;  // cancelled: nothing reaches the queue
                        }};
    PrintCommandSetup()
    {
        const QString templates = QString::fromUtf8(qgetenv("TILL_SOURCE_DIR")) +
                                  QStringLiteral("/examples/templates/");
        // The template is stored as Report/shop1/receipt58.rmf, matching the command's FileID
        // "shop1" and mb_file "receipt58".
        test_support::writeFile(programDir.filePath(QStringLiteral("Report/shop1/receipt58.rmf")),
                                test_support::readFile(templates + "receipt58.rmf"));
        body = test_support::readFile(templates + "receipt58.sample.json").toStdString();
    }
    std::string run(const nlohmann::ordered_json& extra)
    {
        nlohmann::ordered_json command = {{"操作", "打印"},
                                          {"mb_file", "receipt58"},
                                          {"FileID", "shop1"},
                                          {"UserKEY", "K1"},
                                          {"body", body}};
        // Members of extra are added to the base command or replace a member of the same key.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            command[it.key()] = it.value();
        print.executePrintCommand(CommandObject(command));
        // The stage string after the command runs; "005" is expected both when copies print and
        // when every dialog is cancelled.
        return print.printStage();
    }
    std::string body;
};

}  // namespace

TEST_F(ReportPrinting, ThePrintCommandAsksBeforeEachCopyRoundingCopiesHalfToEven)
{
    const struct {
        nlohmann::ordered_json copies;  // null: no "Copies" member
        int dialogs;
    } cases[] = {{nullptr, 1}, {0, 1}, {-2, 1}, {1.4, 1}, {2.5, 2}, {3, 3}, {3.5, 4}};
    for (const auto& c : cases) {
        PrintCommandSetup setup;
        // "1" here turns on a dialog before each copy; the next test shows that "0" asks nothing.
        nlohmann::ordered_json extra = {{"选择打印机", "1"}};
        if (!c.copies.is_null())
            extra["Copies"] = c.copies;
        EXPECT_EQ(setup.run(extra), "005") << c.copies.dump();
        EXPECT_EQ(setup.dialogsShown, c.dialogs) << c.copies.dump();
    }
}

TEST_F(ReportPrinting, ThePrintCommandPrintsEachCopyAsAJobOnTheDefaultDestination)
{
    PrintCommandSetup setup;
    const int before = int(cups->capturedJobs().size());
    // Two copies with no dialog must add exactly two jobs on the default queue.
    EXPECT_EQ(setup.run({{"Copies", 2}, {"选择打印机", "0"}}), "005");
    EXPECT_EQ(setup.dialogsShown, 0) << "only \"1\" asks";
    ASSERT_TRUE(waitForJobs(before + 2));
    const QStringList jobs = cups->capturedJobs().mid(before);
    ASSERT_EQ(jobs.size(), 2);
    for (const QString& job : jobs)
        EXPECT_TRUE(pdfText(job).contains(QString::fromUtf8("壹拾贰元伍角整")));
    // The recording window saw exactly one call, "show".
    EXPECT_EQ(setup.window.calls, std::vector<std::string>{"show"});
}
