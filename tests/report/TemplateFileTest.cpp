/*
 * Checks that report templates survive the file format and that bad files are refused. The first
 * test builds a template with every object kind and saves it under a non-ASCII file name. It loads
 * the file back and compares chosen members and then the whole serialized text. The second test
 * checks that parseTemplate skips members it does not know, keeps defaults for values of the wrong
 * type, and throws ReportError on bad files. The third test rewrites one file many times while
 * keeping its modification time fixed, and checks that loadTemplateFile still returns what is on
 * disk each time.
 */
#include "report/ReportError.h"
#include "report/TemplateFile.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace report;

// Each kind of object (memo, line, rectangle, picture, bar code) has at least one member set away
// from its default, so that losing any of them shows in the checks below.
TEST(TemplateFile, WritesAndReadsEveryKindOfObject)
{
    ReportTemplate t;
    // The fields are set by position. The checks read width 80 from the first slot, marginBottom 4
    // from the sixth and continuous true from the last, so reordering PageSetup's fields would
    // change what this sets.
    t.page = {80, 0, 1, 2, 3, 4, false, true};
    // Set by position as kind, name, height, dataSet, stretch, objects; the checks on the reloaded
    // band confirm "goods" and stretch true.
    Band band{BandKind::MasterData, QStringLiteral("MasterData1"), 6.5, QStringLiteral("goods"), true, {}};
    ReportObject memo;
    memo.name = QStringLiteral("Memo1");
    memo.x = 1.5, memo.y = 2, memo.width = 30, memo.height = 5;
    // A field reference mixed with CJK text, so both the bracket syntax and UTF-8 encoding must
    // come back unchanged.
    memo.text = QString::fromUtf8("[goods.name] 中文");
    memo.font = {QStringLiteral("SimSun"), 10.5, true, true};
    memo.hAlign = HAlign::Right;
    memo.vAlign = VAlign::Center;
    memo.wordWrap = false;
    memo.stretch = true;
    // Set by position as left, top, right, bottom and width, which is the order the checks read
    // back: left and right on, top and bottom off, 0.3 mm.
    memo.frame = {true, false, true, false, 0.3};
    memo.visibleIf = QStringLiteral("_vip = 'yes'");
    ReportObject line;
    line.kind = ObjectKind::Line, line.name = QStringLiteral("Line1"), line.width = 50, line.lineWidthMm = 0.5;
    ReportObject rect;
    rect.kind = ObjectKind::Rectangle, rect.name = QStringLiteral("Rect1"), rect.fill = QColor(Qt::red);
    ReportObject picture;
    picture.kind = ObjectKind::Picture, picture.name = QStringLiteral("Picture1");
    picture.source = QStringLiteral("[CreateQRCode(_order_no)]"), picture.keepAspect = false;
    ReportObject barcode;
    barcode.kind = ObjectKind::Barcode, barcode.name = QStringLiteral("Barcode1");
    barcode.text = QStringLiteral("[_code]"), barcode.barcodeType = QStringLiteral("ean13"), barcode.showText = false;
    band.objects = {memo, line, rect, picture, barcode};
    band.visibleIf = QStringLiteral("goods.qty > 0");
    // The page footer comes first so the check on bands[0] proves the band order is kept rather
    // than sorted by kind.
    t.bands = {Band{BandKind::PageFooter, QStringLiteral("PageFooter1"), 8, {}, false, {}}, band};

    QTemporaryDir dir;
    // A CJK file name, so the save and load paths must carry non-ASCII characters through to the
    // file system.
    const QString path = dir.filePath(QString::fromUtf8("小票.rmf"));
    saveTemplateFile(t, path);
    ReportTemplate back = loadTemplateFile(path);

    EXPECT_DOUBLE_EQ(back.page.width, 80);
    EXPECT_TRUE(back.page.continuous);
    EXPECT_DOUBLE_EQ(back.page.marginBottom, 4);
    ASSERT_EQ(back.bands.size(), 2u);
    EXPECT_EQ(back.bands[0].kind, BandKind::PageFooter);
    const Band& b = back.bands[1];
    EXPECT_EQ(b.dataSet, QStringLiteral("goods"));
    EXPECT_TRUE(b.stretch);
    EXPECT_EQ(b.visibleIf, QStringLiteral("goods.qty > 0"));
    ASSERT_EQ(b.objects.size(), 5u);
    // findObject finds objects by name across all bands and returns nullptr when none matches, as
    // the "Nope" lookup shows.
    const ReportObject* m = back.findObject(QStringLiteral("Memo1"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, memo.text);
    EXPECT_EQ(m->font.family, QStringLiteral("SimSun"));
    EXPECT_DOUBLE_EQ(m->font.sizePt, 10.5);
    EXPECT_TRUE(m->font.bold && m->font.italic && m->stretch && !m->wordWrap);
    EXPECT_EQ(m->hAlign, HAlign::Right);
    EXPECT_EQ(m->vAlign, VAlign::Center);
    EXPECT_TRUE(m->frame.left && m->frame.right && !m->frame.top && !m->frame.bottom);
    EXPECT_DOUBLE_EQ(m->frame.widthMm, 0.3);
    EXPECT_EQ(m->visibleIf, memo.visibleIf);
    EXPECT_DOUBLE_EQ(back.findObject(QStringLiteral("Line1"))->lineWidthMm, 0.5);
    EXPECT_EQ(back.findObject(QStringLiteral("Rect1"))->fill, QColor(Qt::red));
    EXPECT_EQ(back.findObject(QStringLiteral("Picture1"))->source, picture.source);
    EXPECT_FALSE(back.findObject(QStringLiteral("Picture1"))->keepAspect);
    EXPECT_EQ(back.findObject(QStringLiteral("Barcode1"))->barcodeType, QStringLiteral("ean13"));
    EXPECT_FALSE(back.findObject(QStringLiteral("Barcode1"))->showText);
    EXPECT_EQ(back.findObject(QStringLiteral("Nope")), nullptr);
    // Comparing the full serialized text covers every member that the separate checks above leave
    // out.
    EXPECT_EQ(serializeTemplate(back), serializeTemplate(t));
}

TEST(TemplateFile, IgnoresUnknownMembersAndRefusesOtherFiles)
{
    // "future", "colour" and "glow" are unknown members at the top, band and object levels;
    // reading must skip each of them rather than fail.
    const QByteArray newer = R"({"format":"tillhost-report","version":1,"future":1,
        "bands":[{"kind":"reportTitle","height":5,"colour":"red","objects":[{"type":"memo","name":"Memo1","glow":true}]}]})";
    EXPECT_EQ(parseTemplate(newer).bands.at(0).objects.at(0).name, QStringLiteral("Memo1"));
    // A margin that is no number keeps its default, as other members do.
    const PageSetup page =
        parseTemplate(R"({"format":"tillhost-report","version":1,"page":{"margins":["a",0,null,2]}})").page;
    // The margins array is read as left, top, right, bottom: "a" and null keep the default of 10,
    // while 0 and 2 are taken as given.
    EXPECT_EQ(std::vector<double>({page.marginLeft, page.marginTop, page.marginRight, page.marginBottom}),
              std::vector<double>({10, 0, 10, 2}));
    // In order, these are refused: empty input, a JSON array, no version, version 3, a version too
    // large to be an integer, an unknown object type, and left plus right margins of 12 mm on a 10
    // mm page.
    for (const char* bad :
         {"", "[]", R"({"format":"tillhost-report"})", R"({"format":"tillhost-report","version":3})",
          R"({"format":"tillhost-report","version":1e30})",
          R"({"format":"tillhost-report","version":1,"bands":[{"kind":"masterData","objects":[{"type":"chart"}]}]})",
          R"({"format":"tillhost-report","version":1,"page":{"width":10,"margins":[6,0,6,0]}})"})
        EXPECT_THROW(parseTemplate(bad), ReportError) << bad;
    // A file that cannot be opened throws the same ReportError type as a malformed one.
    EXPECT_THROW(loadTemplateFile(QStringLiteral("/nonexistent/x.rmf")), ReportError);
    // Nested past any template, and past the stack were it followed level by level.
    const QByteArray deep = R"({"format":"tillhost-report","version":1,"x":)" + QByteArray(120000, '[') +
                            QByteArray(120000, ']') + R"(,"bands":[]})";
    // A try block rather than EXPECT_THROW, so the message text can be compared as well. The input
    // is nested 120,000 levels deep inside the otherwise ignored member "x", and reading must stop
    // at 64 levels instead of recursing.
    try {
        parseTemplate(deep);
        ADD_FAILURE() << "a template nested 120,000 levels deep was read";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text, QStringLiteral("the template is nested deeper than 64 levels"));
    }
}

// A cache keyed on file size and modification time would return stale templates here; every step
// must read the bytes that are now on disk.
TEST(TemplateFile, EveryChangeOnDiskIsReadAgainWhileAnUnchangedFileReadsAsBefore)
{
    // Each step rewrites the file, then puts its modification time back to the
    // first one, as a copy that keeps times or an edit within the same instant does.
    const auto memoText = [](const char* text) {
        return QByteArray(R"({"format":"tillhost-report","version":1,"bands":[{"kind":"reportTitle","height":5,)"
                          R"("objects":[{"type":"memo","name":"Memo1","text":")") +
               text + R"("}]}]})";
    };
    // Each step names itself for failure messages and gives the bytes to write and the memo text
    // expected back.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* text;  // nullptr: the file is no template
    } steps[] = {
        {"first read", memoText("AAAA"), "AAAA"},
        {"unchanged", memoText("AAAA"), "AAAA"},
        {"same size and time, other bytes", memoText("BBBB"), "BBBB"},
        {"another size", memoText("CC"), "CC"},
        {"no template", "{\"format\":", nullptr},
        {"a template again", memoText("CC"), "CC"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.rmf"));
    // Taken from the first write and put back on every later write, so the modification time never
    // changes across the whole test.
    QDateTime firstTime;
    QByteArray firstRead;
    for (const auto& step : steps) {
        QFile file(path);
        // Truncate matters when the content gets shorter: "CC" must not leave old bytes behind it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(step.bytes);
        file.close();
        // The file is opened again because setFileTime works on an open file; closing it first
        // lets the write finish before the time is set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        if (!firstTime.isValid())
            firstTime = file.fileTime(QFileDevice::FileModificationTime);
        ASSERT_TRUE(file.setFileTime(firstTime, QFileDevice::FileModificationTime));
        file.close();
        // The "no template" step must throw, and the step after it checks that a valid file reads
        // correctly again after a failed read.
        if (!step.text) {
            EXPECT_THROW(loadTemplateFile(path), ReportError) << step.what;
            continue;
        }
        const ReportTemplate read = loadTemplateFile(path);
        EXPECT_EQ(read.bands.at(0).objects.at(0).text, QString::fromUtf8(step.text)) << step.what;
        // The first successful read is kept as a reference. Only a later step whose bytes equal
        // the first step's, here "unchanged", must serialize identically.
        if (firstRead.isEmpty()) {
            firstRead = serializeTemplate(read);
        } else if (step.bytes == steps[0].bytes) {
            EXPECT_EQ(serializeTemplate(read), firstRead) << step.what;
        }
    }
}
