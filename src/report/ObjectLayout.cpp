/*
 * Turns a template band's objects into positioned PreparedItems, using the expression evaluator
 * for visibility, text, picture sources and barcode data. layoutBand lays out each object and
 * records which range of items it added and how far it grew. It then moves down objects that sit
 * below grown ones, and returns the band's resulting height. chooseScope_ is called for each shown
 * object before any of its text or data is evaluated.
 */
#include "report/ObjectLayout.h"

#include "report/BarcodeBuilder.h"
#include "report/FormatPatterns.h"
#include "report/PictureSource.h"
#include "report/ReportError.h"
#include "report/ReportFonts.h"

#include <algorithm>

namespace report {

namespace {
// Tolerance in millimetres for comparing positions and sizes.
constexpr double kEpsilonMm = 0.01;
}  // namespace

// The evaluator is held by reference and must outlive the layout.
ObjectLayout::ObjectLayout(ExpressionEvaluator& evaluator, QString templateFolder, ScopeChooser chooseScope)
    : evaluator_(evaluator), templateFolder_(std::move(templateFolder)), chooseScope_(std::move(chooseScope))
{
}

bool ObjectLayout::shown(const QString& visibleIf)
{
    // A blank condition means always shown; otherwise the condition is evaluated on every call.
    return visibleIf.trimmed().isEmpty() || evaluator_.evaluate(visibleIf).toBool();
}

// A hidden band returns 0 and adds nothing. Otherwise the result is at least band.height, and it
// grows to the lowest bottom of any item that moved or grew.
double ObjectLayout::layoutBand(const Band& band, const Band& place, std::vector<PreparedItem>& items)
{
    if (!shown(band.visibleIf))
        return 0;
    struct Laid {
        const ReportObject* object;
        // The object's items are items[first, first + count); growth is how far a memo grew beyond
        // its template height.
        size_t first, count;
        double growth;
    };
    std::vector<Laid> laid;
    for (const ReportObject& object : band.objects) {
        const size_t first = items.size();
        double growth = 0;
        try {
            growth = layoutObject(place, object, items);
        } catch (const ReportError& failure) {
            // A template holds many objects: the reason names the one to mend.
            throw ReportError(QStringLiteral("%1: %2").arg(object.name, failure.text));
        }
        laid.push_back({&object, first, items.size() - first, growth});
    }
    // Objects under a memo that grew move down with it, in order from the
    // top so a chain of them moves together.
    std::vector<size_t> order(laid.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting by the template's y makes every object above come before the ones below it.
    // stable_sort keeps template order when two objects share the same y.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return laid[a].object->y < laid[b].object->y; });
    std::vector<double> shift(laid.size(), 0);
    double bottom = band.height;
    for (size_t a = 0; a < order.size(); ++a) {
        const ReportObject& lower = *laid[order[a]].object;
        // Only objects marked shiftWithStretch move. Each takes the largest move among the objects
        // above it that overlap it horizontally and end at or above its top. Moves chain: a memo
        // at y 5, height 5, that grows by 10 moves an object at y 10 down by 10, and an object
        // under that one also moves by 10.
        for (size_t b = 0; b < a && lower.shiftWithStretch; ++b) {
            const Laid& upper = laid[order[b]];
            const ReportObject& u = *upper.object;
            const double moved = shift[order[b]] + upper.growth;
            const bool below = lower.y >= u.y + u.height - kEpsilonMm;
            const bool across = lower.x < u.x + u.width && u.x < lower.x + lower.width;
            if (moved > 0 && below && across)
                shift[order[a]] = std::max(shift[order[a]], moved);
        }
        const Laid& l = laid[order[a]];
        for (size_t i = l.first; i < l.first + l.count; ++i) {
            PreparedItem& item = items[i];
            if (shift[order[a]] > 0)
                item.translate(0, shift[order[a]]);
            // Only items that moved or grew can enlarge the band, so a fixed object reaching past
            // band.height leaves the height alone. For lines, the lower endpoint is used.
            if (shift[order[a]] > 0 || l.growth > 0)
                bottom = std::max(bottom, item.kind == PreparedItem::Line ? std::max(item.line.y1(), item.line.y2())
                                                                          : item.rect.bottom());
        }
    }
    return bottom;
}

// Returns the object's growth in millimetres. Only memos can report growth, and it is never
// negative, even when autoHeight shrinks the memo.
double ObjectLayout::layoutObject(const Band& place, const ReportObject& o, std::vector<PreparedItem>& items)
{
    if (!shown(o.visibleIf))
        return 0;
    chooseScope_(place, o);
    PreparedItem item;
    item.name = o.name;
    item.rect = QRectF(o.x, o.y, o.width, o.height);
    switch (o.kind) {
    case ObjectKind::Memo:
        layoutMemo(o, item);
        // A copy is pushed because item's height is still read on the next line.
        items.push_back(item);
        return std::max(0.0, item.rect.height() - o.height);
    case ObjectKind::Line:
    case ObjectKind::Rectangle: layoutShape(o, item); break;
    case ObjectKind::Picture: layoutPicture(o, item, items); return 0;
    case ObjectKind::Barcode: layoutBarcode(o, item, items); return 0;
    }
    items.push_back(std::move(item));
    return 0;
}

void ObjectLayout::layoutShape(const ReportObject& o, PreparedItem& item)
{
    item.lineWidthMm = o.lineWidthMm;
    if (o.kind == ObjectKind::Line) {
        item.kind = PreparedItem::Line;
        // A line runs from the top-left corner by (width, height), so a height of 0 gives a
        // horizontal line.
        item.line = QLineF(item.rect.topLeft(), item.rect.topLeft() + QPointF(o.width, o.height));
    } else {
        item.kind = PreparedItem::Rect;
        item.fill = o.fill;
    }
}

void ObjectLayout::layoutMemo(const ReportObject& o, PreparedItem& item)
{
    item.kind = PreparedItem::Text;
    // Values are passed through the display format only when the memo has one.
    if (o.format.kind == DisplayFormat::None)
        item.text = evaluator_.expandText(o.text);
    else
        item.text = evaluator_.expandText(o.text, [&o](const Value& v) { return formatDisplayValue(o.format, v); });
    item.font = o.font;
    item.hAlign = o.hAlign;
    item.vAlign = o.vAlign;
    item.wordWrap = o.wordWrap;
    item.frame = o.frame;
    item.clip = o.clip;
    item.rotation = o.rotation;
    item.lineSpacing = o.lineSpacing;
    item.textColor = o.textColor;
    item.backColor = o.backColor;
    // At 90 or 270 degrees the text runs across the box's height, so width and height swap for the
    // fit test.
    const bool sideways = o.rotation == 90 || o.rotation == 270;
    const double boxWidth = sideways ? o.height : o.width;
    const double boxHeight = sideways ? o.width : o.height;
    if (o.shrinkToFit) {
        // Half a point at a time, down to a size that still prints legibly.
        constexpr double kSmallestPt = 4;
        // Each step lowers the size by half a point while the text is too tall, or, without word
        // wrap, too wide. The size never goes below 4 pt: from 10 pt it can reach 4.0 at the
        // least.
        while (item.font.sizePt - 0.5 >= kSmallestPt &&
               (textHeightMm(item.font, boxWidth, item.text, o.wordWrap, o.lineSpacing) > boxHeight + kEpsilonMm ||
                (!o.wordWrap && textWidthMm(item.font, item.text) > boxWidth + kEpsilonMm)))
            item.font.sizePt -= 0.5;
    }
    // stretch only ever grows the memo, while autoHeight sets the measured height exactly, so it
    // can also shrink it. Sideways memos keep their height.
    if (!sideways && (o.stretch || o.autoHeight)) {
        const double needed = textHeightMm(item.font, o.width, item.text, o.wordWrap, o.lineSpacing);
        item.rect.setHeight(o.autoHeight ? needed : std::max(o.height, needed));
    }
}

void ObjectLayout::layoutPicture(const ReportObject& o, PreparedItem& item, std::vector<PreparedItem>& items)
{
    // A source containing '[' is expanded as template text before loading. An empty source uses
    // the picture's embedded bytes instead.
    const QString value = o.source.contains('[') ? evaluator_.expandText(o.source) : o.source;
    const QImage image = value.isEmpty() ? pictureFromBytes(o.pictureData) : loadPicture(value, templateFolder_);
    if (image.isNull())
        return;  // a missing picture leaves its place empty
    item.kind = PreparedItem::Image;
    item.smoothImage = false;
    if (o.keepAspect)
        item.rect = fittedKeepingAspect(image.size(), item.rect);
    item.image = image;
    items.push_back(std::move(item));
}

// Empty data draws nothing.
void ObjectLayout::layoutBarcode(const ReportObject& o, const PreparedItem& box, std::vector<PreparedItem>& items)
{
    const QString data = evaluator_.expandText(o.text);
    if (data.isEmpty())
        return;
    const BarcodeShape shape = buildBarcode(barcodeRequestFor(o, data, box.rect));
    // On a barcode error, the box gets a crossed frame and the error text in a 5 mm strip across
    // its middle, with the font capped at 6 pt.
    if (!shape.error.isEmpty()) {
        // This object alone shows what is wrong; the rest of the report prints.
        PreparedItem frame = box;
        frame.kind = PreparedItem::Rect;
        frame.lineWidthMm = 0.2;
        items.push_back(frame);
        for (const QLineF& diagonal :
             {QLineF(box.rect.topLeft(), box.rect.bottomRight()), QLineF(box.rect.bottomLeft(), box.rect.topRight())}) {
            PreparedItem line = box;
            line.kind = PreparedItem::Line;
            line.line = diagonal;
            line.lineWidthMm = 0.2;
            items.push_back(line);
        }
        PreparedItem reason = box;
        reason.kind = PreparedItem::Text;
        reason.text = shape.error;
        reason.font = o.font;
        reason.font.sizePt = std::min(o.font.sizePt, 6.0);
        reason.hAlign = HAlign::Center;
        reason.vAlign = VAlign::Center;
        reason.backColor = Qt::white;
        reason.rect = QRectF(box.rect.left(), box.rect.center().y() - 2.5, box.rect.width(), 5);
        items.push_back(reason);
        return;
    }
    PreparedItem bars = box;
    bars.kind = PreparedItem::Bars;
    bars.bars = shape.bars;
    items.push_back(bars);
    // A text line with a size of its own uses that size and sits at the bottom of its rectangle.
    // Otherwise it keeps the object's font and sits at the top.
    for (const BarcodeText& line : shape.texts) {
        PreparedItem text = box;
        text.kind = PreparedItem::Text;
        text.rect = line.rect;
        text.text = line.text;
        text.font = o.font;
        if (line.sizePt > 0)
            text.font.sizePt = line.sizePt;
        text.hAlign = line.align;
        text.vAlign = line.sizePt > 0 ? VAlign::Bottom : VAlign::Top;
        text.wordWrap = false;
        items.push_back(text);
    }
}

}  // namespace report
