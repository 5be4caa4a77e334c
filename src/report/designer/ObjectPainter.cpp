/*
 * Renders one template object into an image. It builds the same prepared items the report would
 * print and paints them with the engine's page painter. No expression is evaluated: memos show
 * their raw text, and barcodes use sample data. Pictures that name a field or fail to load become
 * a grey labelled box. render wraps the items in a page the size of the object plus padding and
 * paints it at the requested scale.
 */
#include "ObjectPainter.h"

#include "report/BarcodeBuilder.h"
#include "report/ObjectLayout.h"
#include "report/PictureSource.h"
#include "report/PreparedReport.h"
#include "report/ReportError.h"
#include "report/ReportFonts.h"
#include "report/ReportRenderer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

// What a bar code whose text is an expression shows while it is designed.
QString sampleBarcodeData(const ReportObject& o)
{
    // Text that is neither empty nor contains '[' is encoded as written; otherwise a sample is
    // chosen for the barcode type, then a generic one.
    if (!o.text.contains('[') && !o.text.isEmpty())
        return o.text;
    static const std::pair<const char*, const char*> samples[] = {
        {"ean13", "690123456789"},  {"ean8", "1234567"},     {"upca", "01234567890"},           {"upce", "0123456"},
        {"itf14", "1234567890123"}, {"codabar", "A123456B"}, {"gs1-128", "(01)09501101530003"},
    };
    for (const auto& [type, sample] : samples)
        if (o.barcodeType == QLatin1String(type))
            return QString::fromLatin1(sample);
    return QStringLiteral("12345678");
}

PreparedItem textItem(const ReportObject& o, const QRectF& rect, const QString& text)
{
    PreparedItem item;
    item.kind = PreparedItem::Text;
    item.rect = rect;
    item.text = text;
    item.font = o.font;
    item.hAlign = o.hAlign;
    item.vAlign = o.vAlign;
    item.wordWrap = o.wordWrap;
    return item;
}

void addBarcode(const ReportObject& o, const QRectF& box, std::vector<PreparedItem>& items)
{
    const QString data = sampleBarcodeData(o);
    const BarcodeShape shape = buildBarcode(barcodeRequestFor(o, data, box));
    // A build error shows its message in the box instead of bars.
    if (!shape.error.isEmpty()) {
        items.push_back(textItem(o, box, shape.error));
        return;
    }
    PreparedItem bars;
    bars.kind = PreparedItem::Bars;
    bars.bars = shape.bars;
    items.push_back(bars);
    for (const BarcodeText& line : shape.texts) {
        PreparedItem text = textItem(o, line.rect, line.text);
        // A size of zero or less keeps the object's own font size.
        if (line.sizePt > 0)
            text.font.sizePt = line.sizePt;
        text.hAlign = line.align;
        text.wordWrap = false;
        items.push_back(text);
    }
}

// What the report prints when the source names no field: a file, a data: URL,
// base64 or the picture kept in the template.
QImage pictureOf(const ReportObject& o, const QString& folder)
{
    // A source containing '[' is taken as a field expression and is not loaded.
    if (o.source.contains('['))
        return {};
    // An empty source falls back to the picture bytes kept in the template.
    return o.source.isEmpty() ? pictureFromBytes(o.pictureData) : loadPicture(o.source, folder);
}

void addPicture(const ReportObject& o, const QRectF& box, const QString& folder, std::vector<PreparedItem>& items)
{
    const QImage image = pictureOf(o, folder);
    if (image.isNull()) {
        // An expression or a missing file: a box naming the source.
        PreparedItem frame;
        frame.kind = PreparedItem::Rect;
        frame.rect = box;
        frame.lineWidthMm = 0.1;
        frame.fill = QColor(0xee, 0xee, 0xee);
        items.push_back(frame);
        // A copy with centred alignment, so the label sits in the middle whatever the object's own
        // alignment.
        ReportObject label = o;
        label.hAlign = HAlign::Center;
        label.vAlign = VAlign::Center;
        items.push_back(textItem(label, box, o.source.isEmpty() ? QStringLiteral("图片") : o.source));
        return;
    }
    PreparedItem item;
    item.kind = PreparedItem::Image;
    item.rect = box;
    item.image = image;
    // With keepAspect, the image shrinks to fit inside the box, as fittedKeepingAspect computes
    // it.
    if (o.keepAspect)
        item.rect = fittedKeepingAspect(image.size(), box);
    items.push_back(item);
}

std::vector<PreparedItem> itemsOf(const ReportObject& o, const QRectF& box, const QString& folder)
{
    std::vector<PreparedItem> items;
    switch (o.kind) {
    case ObjectKind::Memo: {
        PreparedItem item = textItem(o, box, o.text);
        item.frame = o.frame;
        items.push_back(item);
        break;
    }
    case ObjectKind::Line:
    case ObjectKind::Rectangle: {
        PreparedItem item;
        item.rect = box;
        // The engine's own shape layout fills in the item, so lines and rectangles look as they
        // print.
        ObjectLayout::layoutShape(o, item);
        items.push_back(item);
        break;
    }
    case ObjectKind::Picture: addPicture(o, box, folder, items); break;
    case ObjectKind::Barcode: addBarcode(o, box, items); break;
    default: break;  // a kind this designer does not know yet: its dotted box only
    }
    return items;
}

}  // namespace

QImage ObjectPainter::render(const ReportObject& object, double pixelsPerMm, double padMm) const
{
    // Negative sizes clamp to zero here. The box starts at (padMm, padMm) inside the image page.
    const QRectF box(padMm, padMm, std::max(0.0, object.width), std::max(0.0, object.height));
    PreparedPage page;
    page.width = box.width() + 2 * padMm;
    page.height = box.height() + 2 * padMm;
    page.items = itemsOf(object, box, templateFolder_);
    // For example, a 50 mm width with 1 mm padding at 4 px/mm gives ceil(52 × 4) = 208 px. The
    // clamp keeps each side between 1 and 8000 px.
    const int w = std::clamp(int(std::ceil(page.width * pixelsPerMm)), 1, 8000);
    const int h = std::clamp(int(std::ceil(page.height * pixelsPerMm)), 1, 8000);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // Dots per metre are px/mm × 1000: 4 px/mm gives 4000.
    const int dpm = int(std::lround(pixelsPerMm * 1000));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // paintPage takes dots per inch, so px/mm is multiplied by 25.4: 4 px/mm becomes 101.6 dpi.
    paintPage(p, page, pixelsPerMm * 25.4, pixelsPerMm * 25.4);
    return image;
}

}  // namespace report
