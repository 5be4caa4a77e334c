// Every bar code type printed at a label printer's 203 dpi and read back by
// scanners in software: zbarimg for the symbologies it reads, zxing-cpp for
// Data Matrix and PDF417, which zbar does not read.

#include "BodyReport.h"
#include "report/ReportRenderer.h"
#include "support/PdfTools.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;
using test_support::runTool;

namespace {

// Every page below is rendered at this resolution, so the scanners see the bars as coarsely as a
// label printer would print them.
constexpr double kLabelPrinterDpi = 203;

// Places the barcode at 2,2 in a box of the given size, so prepareAlone's 4 added to each side
// leaves an equal border on every edge. The 8 pt font sizes the text printed with the bars.
ReportObject barcode(const QString& type, const QString& text, double width, double height)
{
    ReportObject o;
    o.kind = ObjectKind::Barcode;
    o.name = QStringLiteral("Barcode1");
    o.barcodeType = type;
    o.text = text;
    o.x = 2, o.y = 2, o.width = width, o.height = height;
    o.font.sizePt = 8;
    return o;
}

// Decodes every picture in a single zbarimg run. --raw prints only each symbol's data, one per
// line, and -q drops the summary, so the result is bare decoded text with outer whitespace
// trimmed.
QString decodeWithZbar(const QStringList& pictures)
{
    return runTool(QStringLiteral("zbarimg"), QStringList{QStringLiteral("--raw"), QStringLiteral("-q")} + pictures)
        .trimmed();
}

// Runs zxing-cpp through Python with the picture path as sys.argv[1] and prints the text of each
// symbol found. An empty result means nothing was read.
QString decodeWithZxing(const QString& picture)
{
    const QString script = QStringLiteral("import sys, zxingcpp\n"
                                          "from PIL import Image\n"
                                          "for r in zxingcpp.read_barcodes(Image.open(sys.argv[1])): print(r.text)\n");
    // Debian's interpreter, where python3-zxing-cpp installs the module.
    return runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, picture}).trimmed();
}

// The object alone on a page with a 2 mm border round it.
const PreparedReport& prepareAlone(test_report::BodyReport& body, const ReportObject& object)
{
    // An empty body clears the global variables and adds no data sets, so only the object's own
    // text reaches the page.
    body.fill("{}");
    ReportTemplate t;
    // The page is the object plus 4 on each axis, with no margins. For example, a 50 x 15 code
    // gets a 54 x 19 page and, at x = y = 2, an equal border all round.
    t.page.width = object.width + 4, t.page.height = object.height + 4;
    t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 0;
    Band title;
    title.kind = BandKind::ReportTitle;
    // The title band spans the whole page height, so the single object prints once, on page 0.
    title.height = object.height + 4;
    title.objects = {object};
    t.bands = {title};
    body.report().setReportTemplate(t);
    body.report().prepareReport();
    return body.report().preparedReport();
}

QString renderFirstPage(const PreparedReport& prepared, const QString& path)
{
    // Only page 0 is rendered, in 8-bit grey. The same path is returned so a call can feed a
    // decoder directly.
    renderPageImage(prepared.pages.at(0), kLabelPrinterDpi, QImage::Format_Grayscale8).save(path);
    return path;
}

}  // namespace

TEST(Barcodes, EverySymbologyScansBackAt203Dpi)
{
    // Each case gives the data written, the text a scanner must report, the box size and which
    // decoder reads it. Decoded differs from data where the symbol adds a check digit. For
    // example, EAN-13 690123456789 weighs its digits 1,3,1,3… to a sum of 128, so its check digit
    // is 130 − 128 = 2.
    const struct {
        const char *type, *data, *decoded;
        double width, height;
        bool zxing;
    } cases[] = {
        {"code128", "TILL-12345", "TILL-12345", 50, 15, false},
        {"ean13", "690123456789", "6901234567892", 40, 20, false},
        {"ean8", "1234567", "12345670", 30, 20, false},
        {"ean8", "96385074", "96385074", 30, 20, false},  // its own check digit, not an EAN-13 of twelve
        // zbar reports UPC as EAN-13 with a leading 0, UPC-E expanded to UPC-A.
        {"upca", "01234567890", "0012345678905", 40, 20, false},
        {"upce", "0123456", "0012345000065", 30, 20, false},
        {"code39", "TILL39", "TILL39", 50, 15, false},
        {"code93", "TILL93", "TILL93", 50, 15, false},
        {"itf14", "1234567890123", "12345678901231", 60, 20, false},
        {"codabar", "A123456B", "A123456B", 50, 15, false},
        {"gs1-128", "(01)09501101530003", "0109501101530003", 60, 15, false},
        {"qr", "一号店 NO1", "一号店 NO1", 25, 25, false},
        {"datamatrix", "TILL-DM-01", "TILL-DM-01", 20, 20, true},
        {"pdf417", "TILL-PDF417", "TILL-PDF417", 60, 20, true},
    };
    // One temporary folder serves all cases, and each picture is named after its type, so the two
    // ean8 cases write the same file in turn.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // A fresh BodyReport per case keeps any template, data set or picture counter from
        // carrying over.
        test_report::BodyReport body(dir.path());
        const PreparedReport& prepared = prepareAlone(
            body, barcode(QString::fromLatin1(c.type), QString::fromUtf8(c.data), c.width, c.height));
        // The rectangle starts null, so the union is just the bounding box of every bar on the
        // page.
        QRectF bars;
        for (const PreparedItem& item : prepared.pages.at(0).items)
            for (const QRectF& bar : item.bars)
                bars |= bar;
        // QR and the zxing cases are left out of the height check, so it applies only to the
        // linear symbologies.
        const bool linear = !c.zxing && QLatin1String(c.type) != QLatin1String("qr");
        if (linear) {  // the bars fill the box, the text under them
            // The bars must take more than 60% of the box, e.g. over 9 of a 15-high Code 128 box.
            EXPECT_GT(bars.height(), c.height * 0.6) << c.type;
        }
        const QString png = renderFirstPage(prepared, dir.filePath(QString::fromLatin1(c.type) + ".png"));
        // The zxing cases are read only by zxing-cpp and the rest by zbar, one picture each.
        const QString decoded = c.zxing ? decodeWithZxing(png) : decodeWithZbar({png});
        EXPECT_EQ(decoded, QString::fromUtf8(c.decoded)) << c.type;
    }
}

TEST(Barcodes, CharactersPrintAsGivenOrTheBoxSaysWhyNot)
{
    // Each case gives the data, what zxing-cpp must read back, and a text that must appear among
    // the page's text items.
    const struct {
        const char *type, *data;
        const char* scanned;  // empty: a crossed box and no bars
        const char* shown;    // the text under the bars, or part of the reason in the box
    } cases[] = {
        {"code128", "Café 5", "Café 5", "Café 5"},  // Latin-1, which Code 128 holds
        {"code128", "é中文", "", "8859-1"},
        {"ean8", "12345678", "", "check digit"},  // …670 is right
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        // Tags every failure in this iteration with the data being tried.
        SCOPED_TRACE(c.data);
        test_report::BodyReport body(dir.path());
        ReportObject code = barcode(QString::fromLatin1(c.type), QString::fromUtf8(c.data), 60, 20);
        // Every case uses the centered layout, but the expected text is matched with contains, so
        // its position is not checked.
        code.textLayout = BarcodeTextLayout::Centered;
        const PreparedReport& prepared = prepareAlone(body, code);
        // bars turns true once any Bars item exists. The text items are collected to find either
        // the printed data or the reason for refusal.
        bool bars = false;
        QStringList texts;
        for (const PreparedItem& item : prepared.pages.at(0).items) {
            bars = bars || item.kind == PreparedItem::Bars;
            if (item.kind == PreparedItem::Text)
                texts << item.text;
        }
        // Bars are expected exactly when the case scans to non-empty text; an empty scanned means
        // the symbol was refused.
        EXPECT_EQ(bars, *c.scanned != 0);
        // The texts are joined with '|' so a reason split across several text items is still
        // found, and the whole list is printed on failure.
        EXPECT_TRUE(texts.join('|').contains(QString::fromUtf8(c.shown))) << texts.join('|').toStdString();
        // Every case writes the same file name, which is overwritten before it is read.
        const QString png = renderFirstPage(prepared, dir.filePath(QStringLiteral("code.png")));
        // zxing-cpp: zbar drops Code 128's shift to the upper half of Latin-1.
        EXPECT_EQ(decodeWithZxing(png), QString::fromUtf8(c.scanned));
    }
}

TEST(Barcodes, OneBadEanMarksItsOwnLabelAndTheOtherNinePrint)
{
    // The JSON array is built by hand: ten objects, each with a name and a code, so the data set
    // labels has rows 0 to 9.
    QByteArray rows;
    for (int i = 0; i < 10; ++i) {
        // Twelve digits: the symbol adds the check digit. Label 4 has
        // thirteen with a wrong one (…892 is right).
        const QByteArray code = i == 4 ? "6901234567893" : "69012345670" + QByteArray::number(i);
        // The expression i ? "," : "" puts a comma before every row except the first.
        rows += (i ? "," : "") + QByteArray(R"({"name":"商品)") + QByteArray::number(i) + R"(","code":")" + code +
                "\"}";
    }
    QTemporaryDir dir;
    test_report::BodyReport body(dir.path());
    body.fill("{\"labels\":[" + rows + "]}");
    ReportTemplate t;
    // A 50 x 30 page with margins of 1 leaves a height of 28, exactly one 28-high MasterData band.
    // Each label is therefore its own page, and ten rows give ten pages.
    t.page.width = 50, t.page.height = 30;
    t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 1;
    Band labels;
    labels.kind = BandKind::MasterData;
    labels.name = QStringLiteral("MasterData1");
    labels.dataSet = QStringLiteral("labels");
    labels.height = 28;
    ReportObject name;
    name.name = QStringLiteral("Name");
    name.text = QStringLiteral("[labels.name]");
    name.width = 40, name.height = 5;
    // [labels.code] is expanded for each row before the barcode is built, so each label gets its
    // own code. At y = 6 the code sits below the 5-high name.
    ReportObject code = barcode(QStringLiteral("ean13"), QStringLiteral("[labels.code]"), 44, 20);
    code.y = 6;
    code.quietZones = true;
    labels.objects = {name, code};
    t.bands = {labels};
    body.report().setReportTemplate(t);
    // The bad check digit must not abort preparing the report; it is expected to show up only on
    // its own page.
    ASSERT_NO_THROW(body.report().prepareReport());
    const PreparedReport& prepared = body.report().preparedReport();
    ASSERT_EQ(prepared.pages.size(), 10u);

    QStringList pictures;
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        const PreparedPage& page = prepared.pages[p];
        bool bars = false, crossed = false, named = false;
        for (const PreparedItem& item : page.items) {
            bars = bars || item.kind == PreparedItem::Bars;
            // A crossed label is recognised by a text item that mentions check digit, in any
            // letter case.
            crossed = crossed || (item.kind == PreparedItem::Text &&
                                  item.text.contains(QStringLiteral("check digit"), Qt::CaseInsensitive));
            // Finding the name text shows that page p was bound to row p.
            named = named || item.text == QString::fromUtf8("商品%1").arg(p);
        }
        EXPECT_TRUE(named) << "label " << p;
        EXPECT_EQ(bars, p != 4) << "label " << p;
        EXPECT_EQ(crossed, p == 4) << "label " << p;
        const QString png = dir.filePath(QStringLiteral("label%1.png").arg(p));
        renderPageImage(page, kLabelPrinterDpi, QImage::Format_Grayscale8).save(png);
        pictures << png;
    }
    QStringList expected, scanned;
    // The expected list holds the nine good codes in page order, with label 4 left out because it
    // printed no bars.
    for (int i = 0; i < 10; ++i)
        if (i != 4)
            expected << QStringLiteral("69012345670%1").arg(i);
    // All pictures go to one zbarimg run, and its lines are compared in the order the files were
    // given. left(12) cuts off the check digit the symbol added, leaving the twelve digits of the
    // data.
    for (const QString& line : decodeWithZbar(pictures).split('\n', Qt::SkipEmptyParts))
        scanned << line.left(12);
    EXPECT_EQ(scanned, expected);
}
