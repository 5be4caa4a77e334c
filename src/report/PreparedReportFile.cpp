/*
 * Saves built pages as gzip-compressed JSON and reads them back. Each page becomes its width,
 * height and an item list; itemJson and readItem turn each item into an object named by its kind,
 * holding only the fields that kind draws with, plus the text look where it differs from the
 * defaults. Loading unpacks gzip when the magic bytes show it, parses with the bounded parser,
 * checks the format marker and version, and turns any JSON error into a ReportError naming the
 * file.
 */
#include "report/PreparedReportFile.h"

#include "report/BoundedJson.h"
#include "report/ReportError.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>
#include <zlib.h>

namespace report {

// Used by itemJson to store Image items; the buffer writes straight into `png`, so the bytes are
// ready once save returns.
QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

using Json = nlohmann::ordered_json;

namespace {

// Indexed by PreparedItem::Kind, so the order must stay Text, Line, Rect, Image, Bars; readItem
// maps the names back by the same index.
const char* kKinds[] = {"text", "line", "rect", "image", "bars"};

// Stored as [x, y, width, height] in mm, the order readRect reads back.
Json rectJson(const QRectF& r) { return Json::array({r.x(), r.y(), r.width(), r.height()}); }

QRectF readRect(const Json& j)
{
    // Anything but a four-element array gives an empty rect rather than an error.
    if (!j.is_array() || j.size() != 4)
        return {};
    return QRectF(j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>());
}

std::string str(const QString& s) { return s.toStdString(); }
// An absent key or a non-string value gives an empty QString, which for colours becomes an invalid
// QColor.
QString qstr(const Json& j, const char* key)
{
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? QString::fromStdString(it->get<std::string>()) : QString();
}

// What a text has beyond its font, box and sides, left out while it has
// the look every text had before.
void writeTextLook(const PreparedItem& item, Json& j)
{
    // Each key is written only when it differs from PreparedItem's default, and readTextLook falls
    // back to those same defaults, so an item with no extra look round-trips with none of these
    // keys.
    if (item.font.underline)
        j["underline"] = true;
    if (item.clip)
        j["clip"] = true;
    if (item.rotation)
        j["rotation"] = item.rotation;
    if (item.lineSpacing != 1)
        j["lineSpacing"] = item.lineSpacing;
    if (item.textColor != QColor(Qt::black))
        j["textColor"] = str(item.textColor.name(QColor::HexArgb));
    if (item.backColor.isValid())
        j["backColor"] = str(item.backColor.name(QColor::HexArgb));
    const FrameStyle& f = item.frame;
    // Compares whole arrays against a default FrameStyle: any changed side width or side style
    // writes all four sides as [width, style] pairs.
    if (f.style != LineStyle::Solid || f.color != QColor(Qt::black) || f.sideWidthMm != FrameStyle().sideWidthMm ||
        f.sideStyle != FrameStyle().sideStyle) {
        Json sides = Json::array();
        for (int side = 0; side < 4; ++side)
            sides.push_back({f.sideWidthMm[size_t(side)], f.sideStyle[size_t(side)]});
        j["frameLook"] = {{"style", int(f.style)}, {"color", str(f.color.name(QColor::HexArgb))}, {"sides", sides}};
    }
}

// A small whole number from the file, clamped before it is converted.
int smallWhole(const Json& value, int lowest, int highest)
{
    // Non-numbers count as 0; clamping in double before the int cast keeps an out-of-range number
    // from overflowing int, so 1e12 with highest 270 gives 270 and 3.7 gives 3.
    const double number = value.is_number() ? value.get<double>() : 0;
    return int(std::clamp(number, double(lowest), double(highest)));
}

void readTextLook(const Json& j, PreparedItem& item)
{
    item.font.underline = j.value("underline", false);
    item.clip = j.value("clip", false);
    // Clamped to 0..270, then cut down to a multiple of 90: 135 gives 90, 400 gives 270, -45 gives
    // 0.
    item.rotation = (smallWhole(j.value("rotation", Json(0)), 0, 270) / 90) * 90;
    item.lineSpacing = j.value("lineSpacing", 1.0);
    if (j.contains("textColor"))
        item.textColor = QColor(qstr(j, "textColor"));
    if (j.contains("backColor"))
        item.backColor = QColor(qstr(j, "backColor"));
    const Json look = j.value("frameLook", Json::object());
    // Without a frameLook object the item keeps its default frame look.
    if (!look.is_object() || look.empty())
        return;
    item.frame.style = LineStyle(smallWhole(look.value("style", Json(0)), 0, int(LineStyle::Double)));
    item.frame.color = QColor(qstr(look, "color"));
    const Json sides = look.value("sides", Json::array());
    // Reads at most four sides; a shorter array leaves the rest at their defaults, and a side
    // without two entries throws a JSON error that loadPreparedReportFile reports as not a
    // prepared report.
    for (size_t side = 0; side < 4 && side < sides.size(); ++side) {
        item.frame.sideWidthMm[side] = sides.at(side).at(0).get<double>();
        // Side styles range from -1 up to LineStyle::Double.
        item.frame.sideStyle[side] = smallWhole(sides.at(side).at(1), -1, int(LineStyle::Double));
    }
}

Json itemJson(const PreparedItem& item)
{
    Json j;
    j["kind"] = kKinds[item.kind];
    if (!item.name.isEmpty())
        j["name"] = str(item.name);
    j["rect"] = rectJson(item.rect);
    switch (item.kind) {
    case PreparedItem::Text:
        j["text"] = str(item.text);
        j["font"] = {{"family", str(item.font.family)},
                     {"size", item.font.sizePt},
                     {"bold", item.font.bold},
                     {"italic", item.font.italic}};
        j["align"] = {int(item.hAlign), int(item.vAlign)};
        j["wordWrap"] = item.wordWrap;
        // Stored as [left, top, right, bottom, width in mm], the order readItem reads back.
        j["frame"] = {item.frame.left, item.frame.top, item.frame.right, item.frame.bottom, item.frame.widthMm};
        writeTextLook(item, j);
        break;
    case PreparedItem::Line:
        j["line"] = {item.line.x1(), item.line.y1(), item.line.x2(), item.line.y2()};
        j["lineWidth"] = item.lineWidthMm;
        break;
    case PreparedItem::Rect:
        j["lineWidth"] = item.lineWidthMm;
        if (item.fill.isValid())
            j["fill"] = str(item.fill.name());
        break;
    case PreparedItem::Image: {
        // Pictures are kept as base64 of their PNG bytes inside a JSON string.
        j["png"] = pngBytes(item.image).toBase64().toStdString();
        j["smooth"] = item.smoothImage;
        break;
    }
    case PreparedItem::Bars: {
        Json bars = Json::array();
        for (const QRectF& b : item.bars)
            bars.push_back(rectJson(b));
        j["bars"] = bars;
        break;
    }
    }
    return j;
}

PreparedItem readItem(const Json& j)
{
    PreparedItem item;
    const QString kind = qstr(j, "kind");
    // A missing or unknown kind matches no name, so the item stays Text, the default.
    for (int k = 0; k < 5; ++k)
        if (kind == QLatin1String(kKinds[k]))
            item.kind = PreparedItem::Kind(k);
    item.name = qstr(j, "name");
    item.rect = readRect(j.value("rect", Json()));
    switch (item.kind) {
    case PreparedItem::Text: {
        item.text = qstr(j, "text");
        const Json font = j.value("font", Json::object());
        item.font.family = qstr(font, "family");
        item.font.sizePt = font.value("size", 9.0);
        item.font.bold = font.value("bold", false);
        item.font.italic = font.value("italic", false);
        const Json align = j.value("align", Json::array({0, 0}));
        // Alignments are clamped to 0..2, so no number in the file gives a value beyond 2.
        item.hAlign = HAlign(std::clamp(align.at(0).get<int>(), 0, 2));
        item.vAlign = VAlign(std::clamp(align.at(1).get<int>(), 0, 2));
        item.wordWrap = j.value("wordWrap", true);
        // An absent frame defaults to no sides at 0.2 mm; a present one needs five entries or at()
        // throws.
        const Json frame = j.value("frame", Json::array({false, false, false, false, 0.2}));
        item.frame.left = frame.at(0).get<bool>();
        item.frame.top = frame.at(1).get<bool>();
        item.frame.right = frame.at(2).get<bool>();
        item.frame.bottom = frame.at(3).get<bool>();
        item.frame.widthMm = frame.at(4).get<double>();
        readTextLook(j, item);
        break;
    }
    case PreparedItem::Line: {
        const Json l = j.value("line", Json::array({0, 0, 0, 0}));
        item.line = QLineF(l.at(0).get<double>(), l.at(1).get<double>(), l.at(2).get<double>(), l.at(3).get<double>());
        item.lineWidthMm = j.value("lineWidth", 0.2);
        break;
    }
    case PreparedItem::Rect:
        item.lineWidthMm = j.value("lineWidth", 0.2);
        if (j.contains("fill"))
            item.fill = QColor(qstr(j, "fill"));
        break;
    case PreparedItem::Image:
        // Bad base64 or PNG data leaves a null image rather than failing the load.
        item.image.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(j.value("png", std::string()))),
                                "PNG");
        item.smoothImage = j.value("smooth", true);
        break;
    case PreparedItem::Bars:
        for (const Json& b : j.value("bars", Json::array()))
            item.bars.push_back(readRect(b));
        break;
    }
    return item;
}

// Pictures make prepared pages large; gzip at its fastest level keeps saving
// quick while the file shrinks severalfold.
QByteArray gzipFastest(const QByteArray& plain)
{
    z_stream stream{};
    // windowBits 15 + 16 asks zlib for a gzip header and trailer instead of a raw zlib stream,
    // which isGzip later recognises; Z_BEST_SPEED is level 1.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ReportError(QStringLiteral("cannot compress the prepared report"));
    // deflateBound is the largest output deflate can produce for this input, so one Z_FINISH call
    // fits the whole stream; any result other than Z_STREAM_END counts as failure.
    QByteArray packed(int(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    const int result = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw ReportError(QStringLiteral("cannot compress the prepared report"));
    // The buffer was sized for the worst case; total_out is what was actually written.
    packed.truncate(int(stream.total_out));
    return packed;
}

// A hostile or broken file must not make the host allocate without end.
constexpr qsizetype kLargestUnpackedFile = qsizetype(1) << 30;

// 0x1f 0x8b open every gzip stream; anything else is taken as plain JSON.
bool isGzip(const QByteArray& bytes) { return bytes.size() >= 2 && uchar(bytes[0]) == 0x1f && uchar(bytes[1]) == 0x8b; }

QByteArray gunzip(const QByteArray& packed, const QString& path)
{
    z_stream stream{};
    // 15 + 16 accepts a gzip-wrapped stream, the form gzipFastest writes.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        throw ReportError(QStringLiteral("cannot read %1").arg(path));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    QByteArray plain;
    char chunk[64 * 1024];
    int result = Z_OK;
    // Inflates 64 KiB at a time; once the output passes 1 GiB the loop stops while inflate still
    // says Z_OK, so the check below throws instead of growing further.
    while (result == Z_OK && plain.size() <= kLargestUnpackedFile) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_OK || result == Z_STREAM_END)
            plain.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
    }
    inflateEnd(&stream);
    // Truncated input ends in Z_BUF_ERROR and corrupt input in Z_DATA_ERROR; both, like the size
    // cap, fail here.
    if (result != Z_STREAM_END)
        throw ReportError(QStringLiteral("%1 is not a prepared report").arg(path));
    return plain;
}

}  // namespace

void savePreparedReportFile(const PreparedReport& report, const QString& path)
{
    Json doc;
    // Loading accepts only this exact marker with version 1.
    doc["format"] = "tillhost-prepared";
    doc["version"] = 1;
    Json pages = Json::array();
    for (const PreparedPage& page : report.pages) {
        Json items = Json::array();
        for (const PreparedItem& item : page.items)
            items.push_back(itemJson(item));
        pages.push_back({{"width", page.width}, {"height", page.height}, {"items", items}});
    }
    doc["pages"] = pages;
    // The whole document is built and compressed in memory before the file is opened, so a failure
    // there leaves any old file untouched.
    const QByteArray bytes = gzipFastest(QByteArray::fromStdString(doc.dump()));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a short write
    // never leaves a partial report under that name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("cannot write %1").arg(path));
}

PreparedReport loadPreparedReportFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("cannot open %1").arg(path));
    QByteArray bytes = file.readAll();
    if (isGzip(bytes))
        bytes = gunzip(bytes, path);  // plain JSON, written by hand or by a tool, opens too
    try {
        const Json doc = parseBoundedJson(std::string_view(bytes.constData(), size_t(bytes.size())), path);
        // value() throws a JSON type error when format or version has the wrong type, which the
        // catch below turns into the same message.
        if (!doc.is_object() || doc.value("format", std::string()) != "tillhost-prepared" ||
            doc.value("version", 0) != 1)
            throw ReportError(QStringLiteral("%1 is not a prepared report").arg(path));
        PreparedReport report;
        // at() throws when pages is missing; a page without a size defaults to 210 by 297 mm.
        for (const Json& p : doc.at("pages")) {
            PreparedPage page;
            page.width = p.value("width", 210.0);
            page.height = p.value("height", 297.0);
            for (const Json& item : p.value("items", Json::array()))
                page.items.push_back(readItem(item));
            report.pages.push_back(std::move(page));
        }
        return report;
    } catch (const nlohmann::json::exception&) {
        throw ReportError(QStringLiteral("%1 is not a prepared report").arg(path));
    }
}

}  // namespace report
