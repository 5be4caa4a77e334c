// The tillreport program as shops run it: the sample templates with their
// bodies to each output type, and a one-line reason for every failure.

#include "support/PdfTools.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The exit code starts at -1, so an Outcome that was never filled in cannot pass as a successful
// run.
struct Outcome {
    int exitCode = -1;
    QString errors;
};

// Runs the built tillreport program with the given arguments and keeps only its exit code and
// error text from the test_support::ProgramRun.
Outcome tillreport(const QStringList& arguments)
{
    const test_support::ProgramRun run = test_support::runBuiltProgram(QStringLiteral("tillreport"), arguments);
    return {run.exitCode, run.errors};
}

// The name is joined by plain concatenation, so examplesTemplatesFolder() has to end in a
// separator for the result to name a file inside that folder.
QString sample(const QString& name) { return test_support::examplesTemplatesFolder() + name; }

}  // namespace

// Each sample is run with its .rmf template and .sample.json body from the examples folder,
// writing a PDF into a temporary folder. The text that test_support::pdfText extracts must then
// hold every expected string.
TEST(TillReport, RendersEverySampleWithItsBody)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QStringList expected;  // texts the PDF holds
    } samples[] = {
        {"receipt58", {"一号店", "壹拾贰元伍角整", "NO20231201-0001"}},
        {"receipt80",
         {"NO20231201-0002", "支付方式", "银行卡", "尾号 1234", "5.00", "现金", "15.00", "实收：20.00", "找零：7.50"}},
        {"label40x30",
         {"有机苹果", "香蕉", "全麦面包", "矿泉水", "901234", "567892"}},  // EAN digits split under the guards
        // Each day closes with its subtotal, the list with the grand total.
        {"saleslist-a4",
         {"销售清单", "2023-12-01", "2023-12-02", "2023-12-03", "当日小计", "12.50", "27.80", "22.00", "合计",
          "62.30"}},
    };
    for (const auto& s : samples) {
        // All four samples share one loop, so the trace labels each failure with the sample it
        // came from.
        SCOPED_TRACE(s.name);
        const QString out = dir.filePath(QString::fromUtf8(s.name) + ".pdf");
        const Outcome run = tillreport(
            {sample(QString::fromUtf8(s.name) + ".rmf"), sample(QString::fromUtf8(s.name) + ".sample.json"), out});
        // A clean run needs both exit code 0 and an empty error stream. The errors are printed
        // beside the first check so a failure shows its reason.
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.isEmpty());
        const QString text = test_support::pdfText(out);
        for (const QString& expected : s.expected)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " missing from:\n" << text.toStdString();
    }
}

// One template and body, six extensions: the output type follows the extension, and "JPG" in
// capitals checks that its case does not matter. The loop only checks that a non-empty file was
// written. Two outputs are looked into afterwards.
TEST(TillReport, WritesTheFormatTheExtensionNames)
{
    QTemporaryDir dir;
    for (const char* extension : {"png", "JPG", "tif", "html", "csv", "xlsx"}) {
        const QString out = dir.filePath(QStringLiteral("receipt.") + extension);
        const Outcome run = tillreport({sample("receipt58.rmf"), sample("receipt58.sample.json"), out});
        EXPECT_EQ(run.exitCode, 0) << extension << ": " << run.errors.toStdString();
        EXPECT_GT(QFileInfo(out).size(), 0) << extension;
    }
    // QImage is null when the file cannot be decoded, so this shows the .png holds a real image
    // and not just some bytes.
    EXPECT_FALSE(QImage(dir.filePath("receipt.png")).isNull());
    EXPECT_TRUE(test_support::readFile(dir.filePath("receipt.csv")).contains("NO20231201-0001"));
}

// Every case must exit non-zero with exactly one newline in its error text, and that text must
// contain the reason. An empty reason is contained in any text, so those two cases check only the
// exit code and the single line.
TEST(TillReport, FailsWithOneLineForEachKindOfFault)
{
    QTemporaryDir dir;
    // Three kinds of bad input: text that does not parse as JSON, valid JSON that is an array
    // rather than an object, and a template file holding plain text.
    test_support::writeFile(dir.filePath("bad.json"), "{not json");
    test_support::writeFile(dir.filePath("array.json"), "[1,2]");
    test_support::writeFile(dir.filePath("bad.rmf"), "no template");
    // Past the 64 MB a body or template may have, yet taking no room on the disk.
    for (const char* name : {"big.json", "big.rmf"}) {
        QFile big(dir.filePath(name));
        // (64 << 20) + 1 = 67108865 bytes, one past the 67108864 that the expected reasons name as
        // the limit.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize((qint64(64) << 20) + 1));
    }
    // 120000 opening brackets followed by as many closing ones make well-formed JSON, far deeper
    // than the 64 levels the reason names.
    test_support::writeFile(dir.filePath("deep.json"),
                            "{\"rows\":" + QByteArray(120000, '[') + QByteArray(120000, ']') + "}");
    const QString out = dir.filePath("out.pdf");
    const struct {
        QStringList arguments;
        const char* reason;
    } cases[] = {
        {{sample("missing.rmf"), sample("receipt58.sample.json"), out}, "no template"},
        {{sample("receipt58.rmf"), dir.filePath("missing.json"), out}, "cannot read the body"},
        {{sample("receipt58.rmf"), dir.filePath("bad.json"), out}, "not a JSON object"},
        {{sample("receipt58.rmf"), dir.filePath("array.json"), out}, "not a JSON object"},
        {{sample("receipt58.rmf"), dir.filePath("deep.json"), out}, "nested deeper than 64 levels"},
        {{sample("receipt58.rmf"), dir.filePath("big.json"), out},
         "the body is 67108865 bytes, more than the 67108864"},
        {{dir.filePath("big.rmf"), sample("receipt58.sample.json"), out}, "the template is 67108865 bytes, more than"},
        {{dir.filePath("bad.rmf"), sample("receipt58.sample.json"), out}, ""},
        {{sample("receipt58.rmf"), sample("receipt58.sample.json"), dir.filePath("out.doc")}, "unknown output type"},
        {{sample("receipt58.rmf"), sample("receipt58.sample.json"), dir.filePath("no/such/folder/out.pdf")}, ""},
        {{sample("receipt58.rmf")}, "usage"},
    };
    for (const auto& c : cases) {
        const Outcome run = tillreport(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.errors.count('\n'), 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.reason))) << run.errors.toStdString();
    }
    // Several cases name out.pdf as their output, and none of them may leave it behind.
    EXPECT_FALSE(QFileInfo::exists(out));
}
