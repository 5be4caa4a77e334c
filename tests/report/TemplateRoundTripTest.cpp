// Templates with every member set away from its default come back from the
// file as they went in; files from before those members load as they printed.

#include "report/TemplateFile.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds a template with members set away from their defaults. Band order matters: the test reads
// bands[1] as the data band and bands[2] as the page footer.
ReportTemplate everyMember()
{
    ReportTemplate t;
    // Set by position. The test reads count from the first slot and order from the last; the data
    // band's 40 read back as widthMm shows the third slot is the width.
    t.page.columns = {3, 2.5, 0, ColumnOrder::DownThenAcross};
    Band header;
    header.kind = BandKind::GroupHeader;
    header.name = QStringLiteral("GroupHeader1");
    header.condition = QStringLiteral("sales.day");
    header.keepTogether = true;
    header.startNewPage = true;
    // Names the Child band that appears later in the band list, so the reference is written before
    // the band it names.
    header.child = QStringLiteral("Child1");
    Band data;
    data.kind = BandKind::DetailData;
    data.name = QStringLiteral("DetailData1");
    data.dataSet = QStringLiteral("lines");
    // keyField and masterKeyField tie the detail rows to a master record; only masterKeyField is
    // checked directly, and the byte comparison covers the rest.
    data.keyField = QStringLiteral("order");
    data.masterKeyField = QStringLiteral("id");
    data.columns = {2, 3, 40, ColumnOrder::AcrossThenDown};
    data.skipCells = 2;
    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.printOnFirstPage = false;
    footer.printOnLastPage = false;

    ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.text = QStringLiteral("[Sum(sales.amount, MasterData1)]");
    memo.font.underline = true;
    memo.autoHeight = memo.shrinkToFit = memo.clip = true;
    memo.shiftWithStretch = false;
    memo.rotation = 90;
    memo.lineSpacing = 1.5;
    memo.textColor = QColor(0x11, 0x22, 0x33);
    memo.backColor = QColor(0xff, 0xee, 0xdd);
    memo.frame.left = memo.frame.bottom = true;
    memo.frame.style = LineStyle::Dash;
    memo.frame.color = QColor(Qt::red);
    // Only the bottom side gets its own width and style. The left side has no override and must
    // report the frame-wide Dash, as the test checks.
    memo.frame.sideWidthMm[FrameBottom] = 0.8;
    // sideStyle stores the style as an int, so the enum is cast here and styleOf turns it back
    // into a LineStyle.
    memo.frame.sideStyle[FrameBottom] = int(LineStyle::Double);
    memo.format = {DisplayFormat::Currency, QStringLiteral("¥0.00")};
    memo.totalsReset = TotalsReset::Page;
    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.name = QStringLiteral("Picture1");
    // Raw binary bytes that start with the PNG signature, checking that picture data survives the
    // text format byte for byte.
    picture.pictureData = QByteArray("\x89PNG\r\n\x1a\n-bytes", 15);
    picture.keepAspect = false;
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.name = QStringLiteral("Barcode1");
    code.barcodeType = QStringLiteral("datamatrix");
    code.textLayout = BarcodeTextLayout::Centered;
    code.quietZones = false;
    data.objects = {memo, picture, code};
    Band child;
    child.kind = BandKind::Child;
    child.name = QStringLiteral("Child1");
    // The last three bands are built with only a kind, so their default members must also
    // round-trip.
    t.bands = {header,
               data,
               footer,
               child,
               Band{BandKind::ColumnHeader},
               Band{BandKind::ColumnFooter},
               Band{BandKind::GroupFooter}};
    return t;
}

}  // namespace

TEST(TemplateRoundTrip, AFileWrittenLoadsBackEqual)
{
    const ReportTemplate t = everyMember();
    // Writing, reading and writing again must give identical bytes, so nothing is lost or
    // reordered when a template is saved again.
    const QByteArray written = serializeTemplate(t);
    const ReportTemplate back = parseTemplate(written);
    EXPECT_EQ(serializeTemplate(back), written);

    ASSERT_EQ(back.bands.size(), t.bands.size());
    // Index 1 is the data band because of the order everyMember builds the bands in.
    const Band& data = back.bands[1];
    EXPECT_EQ(back.page.columns.count, 3);
    EXPECT_EQ(back.page.columns.order, ColumnOrder::DownThenAcross);
    EXPECT_EQ(back.bands[0].condition, QStringLiteral("sales.day"));
    EXPECT_TRUE(back.bands[0].keepTogether && back.bands[0].startNewPage);
    EXPECT_EQ(data.masterKeyField, QStringLiteral("id"));
    EXPECT_EQ(data.skipCells, 2);
    EXPECT_DOUBLE_EQ(data.columns.widthMm, 40);
    EXPECT_FALSE(back.bands[2].printOnFirstPage || back.bands[2].printOnLastPage);
    const ReportObject& memo = data.objects[0];
    EXPECT_EQ(memo.rotation, 90);
    EXPECT_EQ(memo.textColor, QColor(0x11, 0x22, 0x33));
    // The per-side width and style override the frame-wide ones; a side without an override falls
    // back to the frame's values.
    EXPECT_EQ(memo.frame.styleOf(FrameBottom), LineStyle::Double);
    EXPECT_DOUBLE_EQ(memo.frame.widthOf(FrameBottom), 0.8);
    EXPECT_EQ(memo.frame.styleOf(FrameLeft), LineStyle::Dash);
    EXPECT_EQ(memo.format.kind, DisplayFormat::Currency);
    EXPECT_EQ(memo.totalsReset, TotalsReset::Page);
    // Compared with the bytes the template was built with, not with a constant, so any change to
    // the sample bytes is still covered.
    EXPECT_EQ(data.objects[1].pictureData, t.bands[1].objects[1].pictureData);
    EXPECT_EQ(data.objects[2].textLayout, BarcodeTextLayout::Centered);
}

// A price label as files were written before bands, memos and bar codes gained their new members.
const QByteArray kOlderLabel = R"({"format": "tillhost-report", "version": 1,
 "page": {"width": 40, "height": 30, "margins": [1.5, 1.5, 1.5, 1.5], "orientation": "portrait", "continuous": false},
 "bands": [{"kind": "masterData", "name": "MasterData1", "height": 27, "dataSet": "labels", "objects": [
  {"type": "memo", "name": "Memo1", "x": 0, "y": 0, "width": 37, "height": 4.5, "text": "[labels.name]",
   "font": {"family": "WenQuanYi Micro Hei", "size": 9, "bold": true}, "align": "center", "valign": "top", "wordWrap": false, "stretch": false},
  {"type": "barcode", "name": "Barcode1", "x": 2, "y": 12, "width": 33, "height": 14, "text": "[labels.barcode]",
   "barcodeType": "ean13", "showText": true, "font": {"family": "WenQuanYi Micro Hei", "size": 7, "bold": false}}]}]})";

// Members that this older file does not contain must take defaults that print as the labels did
// before.
TEST(TemplateRoundTrip, FilesFromBeforeTheNewMembersKeepTheirLook)
{
    const ReportTemplate t = parseTemplate(kOlderLabel);
    ASSERT_EQ(t.bands.size(), 1u);
    for (const Band& band : t.bands) {
        // Absent members must give bands that print on the first and last page and have no columns
        // of their own.
        EXPECT_TRUE(band.printOnFirstPage && band.printOnLastPage && !band.columns.used());
        ASSERT_EQ(band.objects.size(), 2u);
        for (const ReportObject& o : band.objects) {
            // No clipping, no automatic height or shrinking, no background and no display format
            // on either object.
            EXPECT_FALSE(o.clip || o.autoHeight || o.shrinkToFit || o.backColor.isValid());
            EXPECT_EQ(o.format.kind, DisplayFormat::None);
        }
        // One centred line, no quiet zones: as labels printed before.
        EXPECT_EQ(band.objects[1].textLayout, BarcodeTextLayout::Centered);
        EXPECT_FALSE(band.objects[1].quietZones);
    }
    // The reloaded template is compared with its own written form rather than with kOlderLabel,
    // since the writer adds members the older file lacks.
    EXPECT_EQ(serializeTemplate(parseTemplate(serializeTemplate(t))), serializeTemplate(t));
}

// The example templates are the writer's own output: opening and saving one in the designer changes nothing.
TEST(TemplateRoundTrip, ExampleTemplatesAreWhatTheWriterWrites)
{
    // Each example template from the shipped examples folder must already be in the writer's exact
    // output form.
    for (const char* sample : {"receipt58.rmf", "receipt80.rmf", "label40x30.rmf", "saleslist-a4.rmf"}) {
        const QByteArray file = test_support::readFile(test_support::examplesTemplatesFolder() + QLatin1String(sample));
        ASSERT_FALSE(file.isEmpty()) << sample;
        // An exact byte comparison, so spacing and member order in the example files must match
        // the writer's output too.
        EXPECT_EQ(serializeTemplate(parseTemplate(file)), file) << sample;
        for (const Band& band : parseTemplate(file).bands)
            for (const ReportObject& o : band.objects)
                if (o.kind == ObjectKind::Barcode) {
                    // Every bar code in the examples gives the standard text layout with quiet
                    // zones; only files without those members read as Centered with none.
                    EXPECT_TRUE(o.textLayout == BarcodeTextLayout::Standard && o.quietZones) << sample;
                }
    }
}

// Version 1 engines filled page columns down then across whatever order the
// page named; only files that fill across say so with version 2.
TEST(TemplateRoundTrip, PageColumnOrderKeepsOlderFilesFillingDown)
{
    // Each case gives the input file, the page column order it must read as, and the version
    // number the writer must then write.
    struct Case {
        const char* file;
        ColumnOrder read;
        int writtenVersion;
    } cases[] = {
        {R"({"format":"tillhost-report","version":1,"page":{"columns":{"count":2,"order":"acrossThenDown"}}})",
         ColumnOrder::DownThenAcross, 1},
        {R"({"format":"tillhost-report","version":1,"page":{"columns":{"count":2}}})", ColumnOrder::DownThenAcross, 1},
        {R"({"format":"tillhost-report","version":2,"page":{"columns":{"count":2}}})", ColumnOrder::DownThenAcross, 1},
        {R"({"format":"tillhost-report","version":2,"page":{"columns":{"count":2,"order":"acrossThenDown"}}})",
         ColumnOrder::AcrossThenDown, 2},
        {R"({"format":"tillhost-report","version":2,"page":{"columns":{"count":2,"order":"downThenAcross"}}})",
         ColumnOrder::DownThenAcross, 1},
    };
    // For example, version 1 naming acrossThenDown reads as DownThenAcross and is written as
    // version 1. Only version 2 with acrossThenDown keeps AcrossThenDown and is written as version
    // 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ReportTemplate t = parseTemplate(c.file);
        EXPECT_EQ(t.page.columns.order, c.read);
        const QByteArray written = serializeTemplate(t);
        // Looks for the literal text "\"version\": N", so the check relies on the writer putting
        // one space after the colon.
        EXPECT_TRUE(written.contains("\"version\": " + QByteArray::number(c.writtenVersion))) << written.toStdString();
        // Reading the written text again must give the same order, so the version the writer
        // chooses keeps the meaning of the file.
        EXPECT_EQ(parseTemplate(written).page.columns.order, c.read);
    }
    // A band's own columns keep their default, across then down.
    EXPECT_EQ(parseTemplate(
                  R"({"format":"tillhost-report","version":1,"bands":[{"kind":"masterData","columns":{"count":3}}]})")
                  .bands.at(0)
                  .columns.order,
              ColumnOrder::AcrossThenDown);
    // Page columns default to DownThenAcross while a band's columns default to AcrossThenDown, as
    // the check above shows.
    EXPECT_EQ(PageSetup().columns.order, ColumnOrder::DownThenAcross);
}
