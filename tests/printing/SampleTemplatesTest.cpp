#include "common/Codec.h"
#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The sample templates printed through the report host, with its user
// functions and the QR pictures it writes for each job.

using namespace test_support;

namespace {

// Decodes every symbol in the PDF's first page rendered at 300 dpi.
QString decodeSymbols(const QString& pdf, const QString& folder)
{
    const QString stem = QDir(folder).filePath(QStringLiteral("scan"));
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, stem});
    return runTool(QStringLiteral("zbarimg"),
                   {QStringLiteral("--raw"), QStringLiteral("-q"), stem + QStringLiteral(".png")})
        .trimmed();
}

// One report host with a program folder of its own.
struct Printing {
    QTemporaryDir dir;
    ReportHost reportHost{dir.path().toStdString()};

    Printing(const QString& templatePath, const QByteArray& bodyUtf8)
    {
        report::ReportVariables::global().clear();
        reportHost.printJobId = "job1";
        reportHost.createUserData(1, {"", codec::utf8ToAnsi(bodyUtf8.toStdString()), "JSON"});
        EXPECT_TRUE(reportHost.loadTemplate(codec::utf16ToAnsi(templatePath)));
    }
    QString pdf(const QString& name = QStringLiteral("out.pdf"))
    {
        reportHost.prepareReport();
        const QString path = dir.filePath(name);
        reportHost.savePreparedReport(codec::utf16ToAnsi(path));
        return path;
    }
    const report::PreparedReport& pages() const { return reportHost.report().preparedReport(); }
};

QByteArray sampleBody(const char* name)
{
    return test_support::readFile(examplesTemplatesFolder() + QLatin1String(name));
}

}  // namespace

TEST(ReportRendering, SampleTemplatesPrintTheirData)
{
    const struct {
        const char *templateName, *body;
        QStringList expected;
    } cases[] = {
        {"receipt58.rmf",
         "receipt58.sample.json",
         {"一号店", "可乐", "全麦面包", "12.5", "壹拾贰元伍角整", "7.00", "NO20231201-0001"}},
        {"receipt80.rmf",
         "receipt80.sample.json",
         {"一号店", "可乐", "全麦面包", "12.5", "壹拾贰元伍角整", "现金", "20.00", "7.50", "件数：3"}},
        {"label40x30.rmf", "label40x30.sample.json", {"有机苹果", "12.50", "香蕉", "6.80", "矿泉水", "2.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateName);
        Printing printing(examplesTemplatesFolder() + QLatin1String(c.templateName), sampleBody(c.body));
        const QString text = pdfText(printing.pdf());
        for (const QString& s : c.expected)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << " missing from:\n" << text.toStdString();
    }
}

TEST(ReportRendering, ReceiptQrCodeAndLabelBarcodeDecode)
{
    Printing receipt(examplesTemplatesFolder() + QStringLiteral("receipt58.rmf"), sampleBody("receipt58.sample.json"));
    EXPECT_EQ(decodeSymbols(receipt.pdf(), receipt.dir.path()), QStringLiteral("NO20231201-0001"));
    EXPECT_EQ(QDir(receipt.dir.filePath(QStringLiteral("tmp_code/job1"))).entryList(QDir::Files).size(), 1);

    Printing label(examplesTemplatesFolder() + QStringLiteral("label40x30.rmf"), sampleBody("label40x30.sample.json"));
    const QString pdf = label.pdf();
    // Three labels across the roll: four labels are two rows, the first row full.
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("2"));
    QStringList firstRow = decodeSymbols(pdf, label.dir.path()).split('\n');
    firstRow.sort();
    EXPECT_EQ(firstRow, QStringList({"6901028075862", "6901234567892", "6920202888883"}));
    // Twelve digits: the symbol adds the check digit, and so does the text under it.
    Printing twelve(examplesTemplatesFolder() + QStringLiteral("label40x30.rmf"),
                    QByteArray(R"({"labels":[{"name":"梨","price":3,"barcode":"690123456789"}]})"));
    const QString twelvePdf = twelve.pdf();
    EXPECT_EQ(decodeSymbols(twelvePdf, twelve.dir.path()), QStringLiteral("6901234567892"));
    // The text is laid out as EAN prints it: the digit groups under the guards, the last ending in the check digit.
    const QString twelveText = pdfText(twelvePdf);
    EXPECT_TRUE(twelveText.contains(QStringLiteral("901234")) && twelveText.contains(QStringLiteral("567892")))
        << twelveText.toStdString();

    Printing wide(examplesTemplatesFolder() + QStringLiteral("receipt80.rmf"), sampleBody("receipt80.sample.json"));
    const QStringList symbols = decodeSymbols(wide.pdf(), wide.dir.path()).split('\n');
    EXPECT_EQ(symbols.count(QStringLiteral("NO20231201-0002")), 2)
        << symbols.join('|').toStdString();  // Code 128 and QR
}
