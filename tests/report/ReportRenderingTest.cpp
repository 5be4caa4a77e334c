/*
 * Renders reports end to end through the engine and checks the files that come out: page size and
 * page breaks, PDF, picture, table and HTML exports, the prepared-report file, and refusal of bad
 * input. Most tests build a Printing, which loads a template and a JSON body into a temporary
 * folder of its own; pdf() then prepares the report and saves it. Several checks read the results
 * back with external tools through the test helpers (pdfInfo, pdfText, runTool running unzip and
 * identify). No test shares state with another.
 */
#include "BodyReport.h"
#include "report/PreparedReportFile.h"
#include "report/ReportExporter.h"
#include "report/ReportError.h"
#include "report/TemplateFile.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

using namespace test_support;

namespace {

// One report of the engine with a folder of its own.
struct Printing {
    // Declared before body so the folder exists when body is built from dir.path(); members
    // initialise in declaration order. QTemporaryDir removes the folder when the Printing goes
    // away.
    QTemporaryDir dir;
    test_report::BodyReport body{dir.path()};

    // The body is filled before the template loads. A failed load is only recorded as a test
    // failure, and the constructor carries on.
    Printing(const QString& templatePath, const QByteArray& bodyUtf8)
    {
        body.fill(bodyUtf8);
        EXPECT_TRUE(report().loadFromFile(templatePath));
    }
    report::Report& report() { return body.report(); }
    // Prepares the report again on every call, so the file reflects the body as it stands now. The
    // .pdf ending is what makes savePreparedReport write a PDF; the replace test relies on the
    // same rule for .rmp.
    QString pdf(const QString& name = QStringLiteral("out.pdf"))
    {
        report().prepareReport();
        const QString path = dir.filePath(name);
        report().savePreparedReport(path);
        return path;
    }
    // Returns the pages built by the last preparation, whether that came from prepareReport, pdf()
    // or exportTo.
    const report::PreparedReport& pages() const { return body.report().preparedReport(); }
};

// The name is appended to the examples folder path as it stands.
QByteArray sampleBody(const char* name)
{
    return test_support::readFile(examplesTemplatesFolder() + QLatin1String(name));
}

// Builds an order with rows goods named 商品0, 商品1 and so on, each of quantity 1 and price 1. A
// comma is put only before the second and later rows, so rows 0 leaves goods as an empty array.
QByteArray rowsBody(int rows)
{
    QByteArray body = R"({"shop":"一号店","order_no":"NO1","total":12.5,"goods":[)";
    for (int i = 0; i < rows; ++i)
        body += (i ? "," : "") + QByteArray(R"({"name":"商品)") + QByteArray::number(i) + R"(","qty":1,"price":1})";
    return body + "]}";
}

// A plain A4 list of `rows` rows with a page header and a footer "page/pages".
QString writeA4List(const QString& folder)
{
    report::ReportTemplate t;
    // Default page settings. The break test counts them as A4 with 20 mm of vertical margin.
    t.page = {};
    report::Band header{report::BandKind::PageHeader, QStringLiteral("PageHeader1"), 10, {}, false, {}};
    report::ReportObject title;
    title.name = QStringLiteral("Memo1");
    title.width = 100, title.height = 8;
    title.text = QString::fromUtf8("商品清单");
    header.objects.push_back(title);
    // The data band repeats once per element of goods at 10 mm each, which is what fixes how many
    // rows fit on a page.
    report::Band data{
        report::BandKind::MasterData, QStringLiteral("MasterData1"), 10, QStringLiteral("goods"), false, {}};
    report::ReportObject cell;
    cell.name = QStringLiteral("Memo2");
    cell.width = 100, cell.height = 8;
    cell.text = QStringLiteral("[goods.name]");
    data.objects.push_back(cell);
    report::Band footer{report::BandKind::PageFooter, QStringLiteral("PageFooter1"), 8, {}, false, {}};
    report::ReportObject pageNo;
    pageNo.name = QStringLiteral("Memo3");
    pageNo.width = 100, pageNo.height = 6;
    // [Page] and [Pages] are filled per page. The total is already known on page 1, which must
    // read 共3页 for the 60-row body.
    pageNo.text = QString::fromUtf8("第[Page]页/共[Pages]页");
    footer.objects.push_back(pageNo);
    t.bands = {header, data, footer};
    const QString path = QDir(folder).filePath(QStringLiteral("list.rmf"));
    report::saveTemplateFile(t, path);
    return path;
}

}  // namespace

// receipt58 prints on continuous 58 mm paper, so the single page grows with its rows instead of
// breaking.
TEST(ReportRendering, ContinuousPaperMakesOnePageThatFollowsItsRows)
{
    const QString receipt = examplesTemplatesFolder() + QStringLiteral("receipt58.rmf");
    Printing few(receipt, rowsBody(30));
    Printing many(receipt, rowsBody(300));
    // few is only prepared, never saved. Its page height is the baseline that the 270 extra rows
    // are measured against.
    few.report().prepareReport();
    const QString pdf = many.pdf();
    ASSERT_EQ(many.pages().pages.size(), 1u);
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    const double heightFew = few.pages().pages[0].height, heightMany = many.pages().pages[0].height;
    EXPECT_NEAR(heightMany - heightFew, 270 * 4.5, 1.0);  // 270 more rows of 4.5 mm
    // 300 rows alone need 1350 mm, so the page must hold them all, not just the difference.
    EXPECT_GT(heightMany, 300 * 4.5);
    EXPECT_DOUBLE_EQ(many.pages().pages[0].width, 58);
    // The PDF page has the same size, in points.
    const QString size = pdfInfo(pdf, QStringLiteral("Page size"));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("([\\d.]+) x ([\\d.]+) pts")).match(size);
    ASSERT_TRUE(m.hasMatch()) << size.toStdString();
    // PDF sizes are in points of 1/72 inch: 58 mm is 58 / 25.4 * 72 ≈ 164.4 pt.
    EXPECT_NEAR(m.captured(1).toDouble(), 58 / 25.4 * 72, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), heightMany / 25.4 * 72, 0.5);
    const QString text = pdfText(pdf);
    // The last row shows that nothing was cut off at the end of the long page.
    EXPECT_TRUE(text.contains(QString::fromUtf8("商品299"))) << "last row missing";
}

TEST(ReportRendering, PagesBreakWithHeaderFooterAndPageCount)
{
    QTemporaryDir dir;
    Printing printing(writeA4List(dir.path()), rowsBody(60));
    const QString pdf = printing.pdf();
    // 297 - 20 margins - 10 header - 8 footer leaves room for 25 rows of 10 mm.
    ASSERT_EQ(printing.pages().pages.size(), 3u);
    const QString text = pdfText(pdf);
    // At 25 rows a page, 商品0 to 商品24 fall on page 1, 商品25 to 商品49 on page 2 and 商品50 to 商品59 on
    // page 3. The checks sample both sides of the first break.
    for (const char* s : {"第1页/共3页", "第2页/共3页", "第3页/共3页", "商品0", "商品24", "商品25", "商品59"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    // The header title prints once per page, so three times in all.
    EXPECT_EQ(text.count(QString::fromUtf8("商品清单")), 3);
}

TEST(ReportRendering, JpegExportWritesOnePicturePerPage)
{
    QTemporaryDir dir;
    Printing printing(writeA4List(dir.path()), rowsBody(40));  // two pages
    const QString target = printing.dir.filePath(QStringLiteral("pages.jpg"));
    // With more than one page, the page number goes into the name: pages.jpg becomes pages_1.jpg
    // and pages_2.jpg. The returned list holds the written paths in page order.
    const QStringList files = printing.report().exportTo(target,
                                                         report::ExportFormat::Jpeg);  // builds the pages itself
    ASSERT_EQ(files, QStringList({printing.dir.filePath(QStringLiteral("pages_1.jpg")),
                                  printing.dir.filePath(QStringLiteral("pages_2.jpg"))}));
    for (const QString& file : files) {
        QImage image(file);
        ASSERT_FALSE(image.isNull()) << file.toStdString();
        // 210 × 297 mm at 96 dpi rounds to 794 × 1123 pixels.
        EXPECT_EQ(image.size(), QSize(794, 1123));  // A4 at 96 dpi
    }
    // One page: exactly the name given.
    Printing single(examplesTemplatesFolder() + QStringLiteral("receipt58.rmf"), sampleBody("receipt58.sample.json"));
    const QString one = single.dir.filePath(QStringLiteral("receipt.jpg"));
    EXPECT_EQ(single.report().exportTo(one, report::ExportFormat::Jpeg), QStringList({one}));
    EXPECT_EQ(QImage(one).width(), 219);  // 58 mm at 96 dpi
}

TEST(ReportRendering, OtherExportsAndThePreparedReportFile)
{
    Printing printing(examplesTemplatesFolder() + QStringLiteral("receipt80.rmf"), sampleBody("receipt80.sample.json"));
    printing.report().prepareReport();
    const auto path = [&](const char* name) { return printing.dir.filePath(QLatin1String(name)); };

    printing.report().exportTo(path("r.csv"), report::ExportFormat::Csv);
    const QString csv = QString::fromUtf8(test_support::readFile(path("r.csv")));
    // Either of two row texts is accepted. Both show the cells of one row joined by commas in
    // column order, with prices to two decimals.
    EXPECT_TRUE(csv.contains(QString::fromUtf8("可乐,7.00,2,14.00")) ||
                csv.contains(QString::fromUtf8("可乐,3.50,2,7.00")))
        << csv.toStdString();

    printing.report().exportTo(path("r.html"), report::ExportFormat::Html);
    const QString html = QString::fromUtf8(test_support::readFile(path("r.html")));
    EXPECT_TRUE(html.contains(QString::fromUtf8("全麦面包")));
    // Pictures are embedded in the HTML as base64 PNG data rather than as separate files.
    EXPECT_TRUE(html.contains(QStringLiteral("data:image/png;base64,")));
    // A font name from a downloaded template can end neither the CSS text nor the attribute.
    report::PreparedReport hostile;
    hostile.pages.resize(1);
    report::PreparedItem text;
    text.text = QStringLiteral("x");
    text.font.family = QStringLiteral("A\" onmouseover=\"alert(1)';background:url(http://x/)");
    hostile.pages[0].items.push_back(text);
    report::exportHtml(hostile, path("hostile.html"));
    const QString hostileHtml = QString::fromUtf8(test_support::readFile(path("hostile.html")));
    // Quotes, parentheses, colons, semicolons, slashes and other punctuation are dropped from the
    // family, while letters, digits and spaces stay. The value becomes A
    // onmouseoveralert1backgroundurlhttpx, which is wrapped in single quotes with sans-serif as
    // the fallback.
    EXPECT_TRUE(hostileHtml.contains(QStringLiteral("font-family:'A onmouseoveralert1backgroundurlhttpx',sans-serif;")))
        << hostileHtml.toStdString();

    printing.report().exportTo(path("r.xlsx"), report::ExportFormat::Xlsx);
    // An .xlsx file is a zip archive. unzip -p prints its shared-strings part, where the
    // workbook's text cells are stored.
    const QString cells = runTool(QStringLiteral("unzip"),
                                  {QStringLiteral("-p"), path("r.xlsx"), QStringLiteral("xl/sharedStrings.xml")});
    EXPECT_TRUE(cells.contains(QString::fromUtf8("全麦面包"))) << cells.toStdString();

    // TIFF: one multi-page file; a two-page report gives two 96 dpi pictures.
    printing.report().exportTo(path("r.tif"), report::ExportFormat::Tiff);
    // II*\0 is the little-endian TIFF signature.
    EXPECT_EQ(test_support::readFile(path("r.tif")).left(4), QByteArray("II*\0", 4));
    const double height = printing.pages().pages[0].height;
    // identify prints the width and height of each frame. 80 mm at 96 dpi is 302 pixels wide, and
    // the expected height is the prepared page height converted the same way.
    EXPECT_EQ(runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h;"), path("r.tif")}),
              QStringLiteral("302 %1;").arg(qRound(height / 25.4 * 96)));
    QTemporaryDir listDir;
    Printing list(writeA4List(listDir.path()), rowsBody(40));
    list.report().exportTo(path("list.tif"), report::ExportFormat::Tiff);
    // Two 794 × 1123 frames show that both A4 pages of the 40-row list went into one file.
    EXPECT_EQ(
        runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h;"), path("list.tif")}),
        QStringLiteral("794 1123;794 1123;"));
    // A page too large to hold as a picture fails rather than writing an empty TIFF.
    report::PreparedReport huge;
    huge.pages.resize(1);
    // A square page of 1e6 mm a side is beyond every picture size the three picture exporters
    // accept.
    huge.pages[0].width = huge.pages[0].height = 1e6;
    // Pages no file of their kind can hold fail with their reason before any file is made.
    report::PreparedReport longReceipt;
    longReceipt.pages.resize(1);
    // 5200 mm is past the 5080 mm limit named in the expected reason.
    longReceipt.pages[0].width = 58, longReceipt.pages[0].height = 5200;
    const struct {
        const report::PreparedReport& pages;
        const char* name;
        report::ExportFormat format;
        const char* reason;
    } tooLarge[] = {
        {huge, "huge.tif", report::ExportFormat::Tiff, "bytes one page's picture may take"},
        {huge, "huge.png", report::ExportFormat::Png, "more than a PNG picture can hold"},
        {huge, "huge.jpg", report::ExportFormat::Jpeg, "more than a JPEG picture can hold"},
        {longReceipt, "long.pdf", report::ExportFormat::Pdf, "past the 200 inches (5080 mm) a PDF page side can be"},
    };
    // Each case must throw ReportError carrying its reason, and no file may exist under the name
    // afterwards.
    for (const auto& c : tooLarge) {
        try {
            report::exportReport(c.pages, path(c.name), c.format);
            ADD_FAILURE() << c.name << " was written";
        } catch (const report::ReportError& e) {
            EXPECT_TRUE(e.text.contains(QLatin1String(c.reason))) << e.text.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(path(c.name))) << c.name;
    }

    printing.report().savePreparedReport(path("r.rmp"));
    const QByteArray saved = test_support::readFile(path("r.rmp"));
    EXPECT_EQ(saved.left(2), QByteArray("\x1f\x8b"));  // compressed
    // Half of a compressed file must fail to load rather than give a partial report.
    test_support::writeFile(path("cut.rmp"), saved.left(saved.size() / 2));
    EXPECT_THROW(report::loadPreparedReportFile(path("cut.rmp")), report::ReportError);
    // The header is valid, but the arrays nest 120000 deep. Loading must still end in ReportError.
    test_support::writeFile(path("deep.rmp"), R"({"format":"tillhost-prepared","version":1,"x":)" +
                                                  QByteArray(120000, '[') + QByteArray(120000, ']') +
                                                  R"(,"pages":[]})");
    EXPECT_THROW(report::loadPreparedReportFile(path("deep.rmp")), report::ReportError);
    const report::PreparedReport loaded = report::loadPreparedReportFile(path("r.rmp"));
    ASSERT_EQ(loaded.pages.size(), printing.pages().pages.size());
    EXPECT_EQ(loaded.pages[0].items.size(), printing.pages().pages[0].items.size());
    EXPECT_DOUBLE_EQ(loaded.pages[0].height, printing.pages().pages[0].height);
    // The loaded pages replace the prepared ones, so this PDF is made from the file's contents,
    // and the text must survive the round trip.
    printing.report().setPreparedReport(loaded);
    printing.report().savePreparedReport(path("again.pdf"));
    EXPECT_TRUE(pdfText(path("again.pdf")).contains(QString::fromUtf8("壹拾贰元伍角整")));
    // A CSV file is not a prepared-report file and must be refused.
    EXPECT_THROW(report::loadPreparedReportFile(path("r.csv")), report::ReportError);
}

TEST(ReportRendering, TableExportsKeepTextThatWouldRunAsAFormulaText)
{
    // Each case gives a cell's text and how it must appear in the CSV and in the xlsx shared
    // strings. Text starting with =, +, -, @ or a tab gains a leading apostrophe, so it is shown
    // as text; text that reads as a number keeps its sign. The first case also holds quotes and
    // commas, so its CSV field is wrapped in double quotes with the inner quotes doubled.
    const struct {
        const char *cell, *csv, *xlsx;
    } cases[] = {
        {"=HYPERLINK(\"http://x/\",\"a\")", "\"'=HYPERLINK(\"\"http://x/\"\",\"\"a\"\")\"",
         "'=HYPERLINK(\"http://x/\",\"a\")"},
        {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3", "'-2+3"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)", "'@SUM(A1:A9)"},
        {"\t=1+1", "'\t=1+1", "'\t=1+1"},
        {"-12.50", "-12.50", "-12.50"},  // numbers stay numbers
        {"+3", "+3", "+3"},
        {"a=b", "a=b", "a=b"},
    };
    report::PreparedReport table;
    table.pages.resize(1);
    double top = 0;
    for (const auto& c : cases) {
        report::PreparedItem text;
        text.text = QString::fromUtf8(c.cell);
        // Each item sits 5 mm below the one before (tops 5, 10, 15, ...), so each becomes its own
        // row in case order.
        text.rect = QRectF(0, top += 5, 50, 4);
        table.pages[0].items.push_back(text);
    }
    QTemporaryDir dir;
    report::exportReport(table, dir.filePath("t.csv"), report::ExportFormat::Csv);
    report::exportReport(table, dir.filePath("t.xlsx"), report::ExportFormat::Xlsx);
    const QStringList rows =
        QString::fromUtf8(test_support::readFile(dir.filePath("t.csv")).mid(3)).split(QStringLiteral("\r\n"));
    const QString cells = runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), dir.filePath("t.xlsx"),
                                                            QStringLiteral("xl/sharedStrings.xml")});
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(rows.value(int(i)), QString::fromUtf8(cases[i].csv));
        // Matching between > and < requires a whole string element to equal the expected text.
        EXPECT_TRUE(cells.contains(QStringLiteral(">%1<").arg(QString::fromUtf8(cases[i].xlsx))))
            << cases[i].xlsx << " in " << cells.toStdString();
    }
}

// A program may be reading the last file while the next one is written (a
// PDF handed on to a mailer, say): the new file must take the name only when
// whole, so a reader holds either the old file or the new one, never a short one.
TEST(ReportRendering, EveryExportReplacesItsFileWholeUnderTheSameName)
{
    Printing printing(examplesTemplatesFolder() + QStringLiteral("receipt58.rmf"), sampleBody("receipt58.sample.json"));
    printing.report().prepareReport();
    const QString folder = printing.dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // exportBy returns one writer per format. It captures printing by reference but format by
    // value, because format is exportBy's own parameter and is gone once exportBy returns.
    const auto exportBy = [&](report::ExportFormat format) {
        return [&printing, format](const QString& path) { printing.report().exportTo(path, format); };
    };
    // .pdf and .rmp both go through savePreparedReport; the file ending chooses what is written.
    const auto savePrepared = [&](const QString& path) { printing.report().savePreparedReport(path); };
    const std::pair<const char*, std::function<void(const QString&)>> cases[] = {
        {"r.pdf", exportBy(report::ExportFormat::Pdf)},
        {"r.jpg", exportBy(report::ExportFormat::Jpeg)},
        {"r.png", exportBy(report::ExportFormat::Png)},
        {"r.tif", exportBy(report::ExportFormat::Tiff)},
        {"r.html", exportBy(report::ExportFormat::Html)},
        {"r.csv", exportBy(report::ExportFormat::Csv)},
        {"r.xlsx", exportBy(report::ExportFormat::Xlsx)},
        {"saved.pdf", savePrepared},
        {"saved.rmp", savePrepared},
    };
    for (const auto& [name, write] : cases) {
        const QString path = QDir(folder).filePath(QLatin1String(name));
        write(path);
        const QByteArray first = test_support::readFile(path);
        ASSERT_FALSE(first.isEmpty()) << name;
        // The reader opened the first file before the second write began.
        QFile reader(path);
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly)) << name;
        struct stat opened {};
        // fstat on the open handle records the inode that the reader holds.
        ASSERT_EQ(fstat(reader.handle(), &opened), 0);
        write(path);
        struct stat named {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &named), 0);
        // A different inode under the name means the second write made a new file and moved it
        // into place, rather than truncating the old one.
        EXPECT_NE(named.st_ino, opened.st_ino) << name << ": the file was rewritten in place";
        // The open handle must still read the first file's whole contents.
        EXPECT_EQ(reader.readAll(), first) << name << ": the reader's file changed under it";
        EXPECT_FALSE(test_support::readFile(path).isEmpty()) << name;
    }
    // Nothing but the files asked for is left beside them.
    QStringList names;
    for (const auto& c : cases)
        names << QLatin1String(c.first);
    names.sort();
    // Hidden is included so that leftover dot-named temporary files would also show up. Only the
    // nine names asked for may remain, sorted to match QDir::Name order.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
}

TEST(ReportRendering, UnknownDataSetPrintsNoRowsAndBadTemplatesFail)
{
    Printing printing(examplesTemplatesFolder() + QStringLiteral("receipt58.rmf"),
                      QByteArray(R"({"shop":"二号店","total":0})"));
    const QString text = pdfText(printing.pdf());
    EXPECT_TRUE(text.contains(QString::fromUtf8("二号店")));
    // A total of 0 is spelled out as 零元整.
    EXPECT_TRUE(text.contains(QString::fromUtf8("零元整")));

    QTemporaryDir dir;
    const struct {
        const char* content;
    } bad[] = {{"not json"},
               {R"({"format":"other","version":1})"},
               {R"({"format":"tillhost-report","version":99})"},
               {R"({"format":"tillhost-report","version":1,"bands":[{"kind":"nosuch"}]})"},
               {R"({"format":"tillhost-report","version":1,"page":{"width":-5}})"}};
    // Invalid JSON, a foreign format, an unknown version, an unknown band kind and a negative page
    // width each make loadFromFile throw ReportError.
    for (const auto& b : bad) {
        const QString path = dir.filePath(QStringLiteral("bad.rmf"));
        test_support::writeFile(path, b.content);
        report::Report engine;
        EXPECT_THROW(engine.loadFromFile(path), report::ReportError) << b.content;
    }
    report::Report engine;
    // A missing file is reported by a false return, not by an exception.
    EXPECT_FALSE(engine.loadFromFile(dir.filePath(QStringLiteral("missing.rmf"))));
}

TEST(ReportRendering, StretchedTextPushesTheFollowingRowsDown)
{
    const QByteArray body = R"({"shop":"店","order_no":"NO1","total":1,"goods":[
        {"name":"短","qty":1,"price":1},
        {"name":"一个非常非常非常非常非常非常非常非常非常长的商品名称需要换好几行才能放下","qty":1,"price":1},
        {"name":"末","qty":1,"price":1}]})";
    Printing printing(examplesTemplatesFolder() + QStringLiteral("receipt58.rmf"), body);
    printing.report().prepareReport();
    // Here the items named Memo7 carry the goods names, one per row.
    const auto& items = printing.pages().pages.at(0).items;
    std::vector<QRectF> names;
    for (const auto& item : items)
        if (item.name == QLatin1String("Memo7"))
            names.push_back(item.rect);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_DOUBLE_EQ(names[0].height(), 4.5);
    EXPECT_GT(names[1].height(), 3 * 3.0);  // at least three lines of 8 pt
    // The stretched row starts exactly where the first one ends. The next check allows for
    // rounding in the summed heights.
    EXPECT_DOUBLE_EQ(names[1].top(), names[0].bottom());
    EXPECT_NEAR(names[2].top(), names[1].bottom(), 1e-9);
    // The neighbours of a stretched cell keep their own height.
    for (const auto& item : items)
        if (item.name == QLatin1String("Memo8")) {
            // Memo8 keeps its 4.5 mm even in the row whose Memo7 grew.
            EXPECT_DOUBLE_EQ(item.rect.height(), 4.5);
        }
}

TEST(ReportRendering, VisibilityConditionsLeaveBandsAndObjectsOut)
{
    QTemporaryDir dir;
    // parseTemplate builds the template from JSON text. It is then saved so that Printing can load
    // it from a file.
    report::ReportTemplate t = report::parseTemplate(R"({"format":"tillhost-report","version":1,
        "page":{"width":80,"height":0,"margins":[0,0,0,0],"continuous":true},
        "bands":[{"kind":"masterData","name":"MasterData1","height":5,"dataSet":"goods","visibleIf":"goods.qty > 1",
                  "objects":[{"type":"memo","name":"Name","width":40,"height":5,"text":"[goods.name]"},
                             {"type":"memo","name":"Vip","x":40,"width":40,"height":5,"text":"VIP","visibleIf":"_vip = 'yes'"}]},
                 {"kind":"pageFooter","name":"PageFooter1","height":7,"visibleIf":"_vip <> 'yes'","objects":[]}]})");
    const QString path = dir.filePath(QStringLiteral("v.rmf"));
    report::saveTemplateFile(t, path);
    // The band's goods.qty > 1 drops row b in both runs, leaving a and c. The Vip memo prints only
    // when vip is yes, and the page footer only when it is not.
    for (const char* vip : {"yes", "no"}) {
        SCOPED_TRACE(vip);
        Printing printing(path, QByteArray(R"({"vip":")") + vip +
                                    R"(","goods":[{"name":"a","qty":2},{"name":"b","qty":1},{"name":"c","qty":3}]})");
        printing.report().prepareReport();
        QStringList names;
        int vips = 0;
        for (const auto& item : printing.pages().pages.at(0).items) {
            if (item.name == QLatin1String("Name"))
                names << item.text;
            vips += item.name == QLatin1String("Vip");
        }
        EXPECT_EQ(names, QStringList({"a", "c"}));
        const bool isVip = QByteArray(vip) == "yes";
        EXPECT_EQ(vips, isVip ? 2 : 0);
        // The page is continuous with no margins: two 5 mm rows make 10 mm, and the 7 mm footer
        // brings the total to 17.
        EXPECT_DOUBLE_EQ(printing.pages().pages.at(0).height, isVip ? 10 : 17);  // the footer only without VIP
    }
}
