// Memo options seen on the built pages and in the pixels they print, and
// pictures from fields and from the template.

#include "BodyReport.h"
#include "report/PreparedReport.h"
#include "report/ReportFonts.h"
#include "report/ReportRenderer.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Resolution for every rendered page in this file. Pixel positions are always derived through px,
// so at 300 dpi one millimetre is about 11.8 pixels and the 80 × 60 mm test page is about 944 ×
// 708 pixels.
constexpr double kDpi = 300;

// Builds a 12 pt memo named Memo1 with its top-left corner 5 mm in from the page corner. Each test
// then switches on only the options it checks, so the box spans 5 to 5 + width across and 5 to 5 +
// height down.
ReportObject memo(const QString& text, double width, double height)
{
    ReportObject o;
    o.name = QStringLiteral("Memo1");
    o.text = text;
    o.x = 5, o.y = 5, o.width = width, o.height = height;
    o.font.sizePt = 12;
    return o;
}

// The one object on a page of its own, built with the body.
struct OneObject {
    // The temporary folder is declared before body and members are built in declaration order, so
    // its path exists when body is constructed from it.
    QTemporaryDir dir;
    test_report::BodyReport body{dir.path()};

    // Fills the body data, then lays out a margin-free 80 × 60 mm page whose only band is a 60 mm
    // report title holding just the given object, prepares it and returns the first prepared page.
    // The reference points into body's prepared report, so it is only good while this OneObject
    // lives and until build runs again.
    const PreparedPage& build(const ReportObject& object, const QByteArray& bodyJson = "{}")
    {
        body.fill(bodyJson);
        ReportTemplate t;
        t.page.width = 80, t.page.height = 60;
        t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 0;
        Band title;
        title.kind = BandKind::ReportTitle;
        title.height = 60;
        title.objects = {object};
        t.bands = {title};
        body.report().setReportTemplate(t);
        body.report().prepareReport();
        return body.report().preparedReport().pages.at(0);
    }
    // Renders the built page in RGB32 at kDpi, so tests can read exact QRgb values and compare
    // pure colours.
    QImage picture(const ReportObject& object) { return renderPageImage(build(object), kDpi, QImage::Format_RGB32); }
};

// Truncates toward zero, for example px(5) = int(5 / 25.4 × 300) = int(59.05) = 59, so
// neighbouring millimetre edges can be a pixel off; checks keep a margin for that.
int px(double mm) { return int(mm / 25.4 * kDpi); }

// Uses qGray's weighted gray value, so pure red text (gray about 87) counts as dark while a yellow
// background (about 215) does not.
bool dark(QRgb c) { return qGray(c) < 128; }

// Dark pixels inside [x0, x1) × [y0, y1) of the picture, in pixels.
int darkPixels(const QImage& image, int x0, int y0, int x1, int y1)
{
    // The rectangle is clamped to the image, so a caller can pass image.width() or a negative
    // start and only existing pixels are counted.
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width(), x1); ++x)
            n += dark(image.pixel(x, y)) ? 1 : 0;
    return n;
}

QRect darkBounds(const QImage& image)
{
    // Grows a union of one-pixel rectangles over every dark pixel; an image with none gives a null
    // QRect with zero width and height.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (dark(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

}  // namespace

TEST(Memos, SizingOptionsShapeTheBox)
{
    // Ten wide characters on one unwrapped line, which the first case below expects to be too wide
    // for a 20 mm box at 12 pt.
    const QString longLine = QString::fromUtf8("一二三四五六七八九十");
    {
        OneObject one;
        ReportObject shrink = memo(longLine, 20, 6);
        shrink.wordWrap = false;
        shrink.shrinkToFit = true;
        const PreparedItem& item = one.build(shrink).items.at(0);
        // With wrap off and shrinkToFit on, the prepared item must carry a smaller font, and its
        // text measured in that font must fit the 20 mm box, allowing 0.01 mm for rounding.
        EXPECT_LT(item.font.sizePt, 12);
        EXPECT_LE(textWidthMm(item.font, item.text), 20.01);
    }
    // Height of a one-line auto-height memo, reused as the unit for the line-spacing check.
    double oneLine = 0;
    {
        OneObject one;
        ReportObject fit = memo(QStringLiteral("one"), 40, 30);
        fit.autoHeight = true;
        // The 30 mm box has autoHeight, so the prepared rect is expected to shrink to a single 12
        // pt line.
        oneLine = one.build(fit).items.at(0).rect.height();
        EXPECT_LT(oneLine, 8) << "an auto-height memo shrinks to its line";
    }
    {
        OneObject one;
        // Starts at 2 mm, shorter than one line, so autoHeight has to grow the box rather than
        // shrink it.
        ReportObject three = memo(QStringLiteral("one\ntwo\nthree"), 40, 2);
        three.autoHeight = true;
        three.lineSpacing = 2;
        // Three lines at lineSpacing 2 should span about 3 × 2 = 6 single-line heights, within
        // half a line either way; with a 5 mm line that is 30 mm ± 2.5 mm.
        EXPECT_NEAR(one.build(three).items.at(0).rect.height(), 6 * oneLine, 0.5 * oneLine)
            << "three lines twice apart";
    }
    {
        OneObject one;
        ReportObject priced = memo(QStringLiteral("[_price] / [FormatFloat('0.0', _price)]"), 60, 6);
        priced.format = {DisplayFormat::Currency, {}};
        // The price comes in as the string "1234.5", and both the bare field and the FormatFloat
        // expression must print as ¥1,234.50 under the memo's currency format.
        EXPECT_EQ(one.build(priced, R"({"price":"1234.5"})").items.at(0).text,
                  QString::fromUtf8("¥1,234.50 / ¥1,234.50"));
    }
}

TEST(Memos, ColoursClippingRotationAndFramesPrint)
{
    {
        OneObject one;
        // The box covers 5 to 45 mm across and 5 to 25 mm down, with only three letters near its
        // top-left.
        ReportObject coloured = memo(QStringLiteral("WWW"), 40, 20);
        coloured.textColor = QColor(Qt::red);
        coloured.backColor = QColor(Qt::yellow);
        const QImage image = one.picture(coloured);
        // (44, 24) mm is inside the box's bottom-right corner, well past the short text, so it
        // must be exactly the background colour.
        EXPECT_EQ(QColor(image.pixel(px(44), px(24))), QColor(Qt::yellow)) << "the background fills the box";
        int red = 0;
        // Counts only exactly red pixels in the first 20 × 7 mm of the box, where the text begins;
        // anti-aliased edge pixels are blends and are not counted.
        for (int y = px(5); y < px(12); ++y)
            for (int x = px(5); x < px(25); ++x)
                red += image.pixel(x, y) == QColor(Qt::red).rgb() ? 1 : 0;
        EXPECT_GT(red, 50) << "the text is red";
    }
    for (bool clip : {false, true}) {
        OneObject one;
        // Sixteen W's on one unwrapped line in a box spanning 5 to 20 mm, which the test expects
        // to overflow the right edge.
        ReportObject cut = memo(QStringLiteral("WWWWWWWWWWWWWWWW"), 15, 8);
        cut.wordWrap = false;
        cut.clip = clip;
        const QImage image = one.picture(cut);
        // Looks for any dark pixel from two pixels past the box's right edge to the image edge;
        // the two-pixel gap keeps anti-aliasing at the edge out. Ink is expected there only when
        // clipping is off.
        EXPECT_EQ(darkPixels(image, px(20) + 2, 0, image.width(), image.height()) > 0, !clip) << "clip " << clip;
    }
    {
        OneObject one;
        // A tall 10 × 50 mm box; rotated by 90 with no wrap, its six characters should run along
        // the tall side.
        ReportObject turned = memo(QString::fromUtf8("一二三四五六"), 10, 50);
        turned.rotation = 90;
        turned.wordWrap = false;
        const QRect text = darkBounds(one.picture(turned));
        // The dark bounding box must be more than three times as tall as it is wide, which only
        // holds for a vertical line of text.
        EXPECT_GT(text.height(), 3 * text.width()) << "the line runs up the page";
    }
    {
        OneObject one;
        // Empty text, so the only dark pixels come from the frame.
        ReportObject framed = memo(QString(), 40, 20);
        framed.frame.bottom = framed.frame.right = true;
        framed.frame.sideWidthMm[FrameBottom] = 1.2;
        framed.frame.sideStyle[FrameBottom] = int(LineStyle::Double);
        const QImage image = one.picture(framed);
        // A 1 mm strip around x = 5 mm, the left edge, halfway down the box, which must stay empty
        // because the left side is off.
        EXPECT_EQ(darkPixels(image, px(4.5), px(14), px(5.5), px(16)), 0) << "no left side";
        // The same strip around x = 45 mm, the right edge, which must show the right side.
        EXPECT_GT(darkPixels(image, px(44.5), px(14), px(45.5), px(16)), 0) << "a right side";
        // Down through the bottom side: dark, light, dark.
        QString pattern;
        // Walks down the column at x = 25 mm from 23.5 to 26.5 mm, across the bottom edge at 25
        // mm, and keeps one character per run of equal shade. A double line then reads .#.#.
        // however many pixels each stroke and gap take.
        for (int y = px(23.5); y < px(26.5); ++y) {
            const QChar c = dark(image.pixel(px(25), y)) ? '#' : '.';
            if (pattern.isEmpty() || pattern.back() != c)
                pattern += c;
        }
        EXPECT_EQ(pattern, QStringLiteral(".#.#.")) << "a double line";
    }
}

TEST(Pictures, FromAFieldOrTheTemplateScaledWithOrWithoutTheAspect)
{
    // A 40 × 20 picture, 2:1, so fitting it into a square box shows whether the aspect is kept.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The same PNG bytes are embedded in the template in one case and carried base64-encoded in
    // the body for the others.
    const QByteArray png = report::pngBytes(red);
    QTemporaryDir files;
    const QString path = QDir(files.path()).filePath(QStringLiteral("red.png"));
    // Saved under a temporary folder so the path case can name a real file.
    red.save(path);

    const struct {
        const char* name;
        QString source;
        QByteArray embedded;
    } cases[] = {
        {"a path in a field", QStringLiteral("[_picture]"), {}},
        {"a data: URL in a field", QStringLiteral("[_url]"), {}},
        {"base64 in a field", QStringLiteral("[_base64]"), {}},
        {"a picture kept in the template", QString(), png},
    };
    // Body JSON with three fields: the file path, a data: URL and bare base64. The memo sources
    // [_picture], [_url] and [_base64] read them back.
    const QByteArray body = "{\"picture\":\"" + path.toUtf8() + "\",\"url\":\"data:image/png;base64," + png.toBase64() +
                            "\",\"base64\":\"" + png.toBase64() + "\"}";
    // Every source is tried with and without keepAspect, eight builds in all, each on its own
    // page.
    for (const auto& c : cases)
        for (bool keepAspect : {true, false}) {
            OneObject one;
            ReportObject picture;
            picture.kind = ObjectKind::Picture;
            picture.name = QStringLiteral("Picture1");
            picture.x = 10, picture.y = 10, picture.width = 30, picture.height = 30;
            picture.source = c.source;
            picture.pictureData = c.embedded;
            picture.keepAspect = keepAspect;
            const PreparedPage& page = one.build(picture, body);
            ASSERT_EQ(page.items.size(), 1u) << c.name;
            const PreparedItem& item = page.items[0];
            // The prepared item keeps the image at its own 40 × 20 pixels; scaling happens only
            // through the rect.
            EXPECT_EQ(item.image.size(), red.size()) << c.name;
            // Kept aspect: 40 × 20 scaled to the 30 mm width is 30 × 15, centred down the 30 mm
            // box at y = 10 + (30 − 15) / 2 = 17.5. Without it the image fills the whole box.
            const QRectF expected = keepAspect ? QRectF(10, 17.5, 30, 15) : QRectF(10, 10, 30, 30);
            EXPECT_EQ(item.rect, expected) << c.name << " keepAspect " << keepAspect;
        }
}
