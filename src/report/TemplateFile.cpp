/*
 * Reads report templates from JSON and writes them back. parseTemplate checks the format tag and
 * the version, reads the page setup, and then reads each band through readBand and each object
 * through readObject, which use readFont, readFrame and readColumns. A member that is missing or
 * has the wrong JSON type keeps its default. An unknown band kind or object type, or an unusable
 * page, throws ReportError. serializeTemplate writes the same members and leaves many out while
 * they hold their defaults. loadTemplateFile and saveTemplateFile join these to files on disk.
 */
#include "report/TemplateFile.h"

#include "report/BoundedJson.h"
#include "report/ParsedTemplateCache.h"
#include "report/ReportError.h"

#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <limits>

namespace report {

using Json = nlohmann::ordered_json;

namespace {

// Pairs each band kind with its name in the file; readBand searches it by name and bandKindName
// searches it by kind.
const std::pair<BandKind, const char*> kBandNames[] = {
    {BandKind::ReportTitle, "reportTitle"},     {BandKind::PageHeader, "pageHeader"},
    {BandKind::MasterData, "masterData"},       {BandKind::DetailData, "detailData"},
    {BandKind::MasterFooter, "masterFooter"},   {BandKind::PageFooter, "pageFooter"},
    {BandKind::ReportSummary, "reportSummary"}, {BandKind::ColumnHeader, "columnHeader"},
    {BandKind::ColumnFooter, "columnFooter"},   {BandKind::GroupHeader, "groupHeader"},
    {BandKind::GroupFooter, "groupFooter"},     {BandKind::Child, "child"},
};
// Bounds that keep a damaged file from making a page of millions of empty cells.
constexpr int kMostColumns = 100;
// Caps a band's skipped cells, as kMostColumns caps the column count.
constexpr int kMostSkippedCells = 10000;
// Indexed by LineStyle's value, so the order must follow the enum: choice returns a position that
// is cast straight to LineStyle.
const char* const kLineStyles[] = {"solid", "dash", "dot", "dashDot", "double"};
// Indexed by DisplayFormat::Kind; None is the empty entry at position 0, which a missing "kind"
// member matches.
const char* const kFormatKinds[] = {"", "number", "date", "currency"};
// Indexed by TotalsReset; ByPlace is the empty entry, so a missing member reads as ByPlace.
const char* const kTotalsResets[] = {"", "group", "page", "report"};
// Indexed by ColumnOrder's value.
const char* const kColumnOrders[] = {"acrossThenDown", "downThenAcross"};
// Indexed by FrameSide; these are also the member names of a frame's per-side settings.
const char* const kSideNames[] = {"left", "top", "right", "bottom"};
// Pairs each object kind with its "type" name in the file.
const std::pair<ObjectKind, const char*> kObjectNames[] = {
    {ObjectKind::Memo, "memo"},       {ObjectKind::Line, "line"},       {ObjectKind::Rectangle, "rectangle"},
    {ObjectKind::Picture, "picture"}, {ObjectKind::Barcode, "barcode"},
};

// A member that is missing or not a JSON string gives the fallback, so "name": 5 reads as empty.
QString text(const Json& j, const char* key, const QString& fallback = {})
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

// Both integer and floating JSON numbers count; strings such as "12" give the fallback.
double number(const Json& j, const char* key, double fallback)
{
    auto it = j.find(key);
    return (it != j.end() && it->is_number()) ? it->get<double>() : fallback;
}

// Only JSON true and false count; "true" as a string or 1 gives the fallback.
bool flag(const Json& j, const char* key, bool fallback)
{
    auto it = j.find(key);
    return (it != j.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

// QString::toStdString yields UTF-8 bytes, which the JSON library expects.
std::string utf8(const QString& s) { return s.toStdString(); }

// A whole number within [lowest, highest]; clamped as a double first, since
// converting one past the int range is undefined.
int whole(const Json& j, const char* key, int fallback, int lowest, int highest)
{
    // For the column count, 2.7 becomes 2 once converted to int, and 500 is clamped to 100 before
    // the conversion.
    const double value = number(j, key, fallback);
    return int(std::clamp(value, double(lowest), double(highest)));
}

// Position of the member's text in `names`, else the fallback.
template <size_t N> int choice(const Json& j, const char* key, const char* const (&names)[N], int fallback)
{
    // A missing member reads as empty text and so matches an empty entry, such as the first of
    // kFormatKinds.
    const QString value = text(j, key);
    for (size_t i = 0; i < N; ++i)
        if (value == QLatin1String(names[i]))
            return int(i);
    return fallback;
}

QColor color(const Json& j, const char* key, const QColor& fallback)
{
    // QColor accepts names such as "red" and "#rrggbb" forms; text it cannot parse, or no text,
    // gives the fallback.
    const QColor c(text(j, key));
    return c.isValid() ? c : fallback;
}

// Opaque colours are written as #rrggbb; others as #aarrggbb so their alpha survives.
std::string colorText(const QColor& c) { return utf8(c.name(c.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb)); }

// `columns` holds the defaults of the band or page the layout belongs to.
ColumnLayout readColumns(const Json& j, ColumnLayout columns)
{
    // A "columns" member that is no object keeps all the passed-in defaults; inside an object only
    // the order falls back to them, while count, gap and width fall back to 1, 0 and 0.
    if (!j.is_object())
        return columns;
    // A count of 0 reads as 1 and a count of 500 as 100.
    columns.count = whole(j, "count", 1, 1, kMostColumns);
    columns.gapMm = number(j, "gap", 0);
    columns.widthMm = number(j, "width", 0);
    columns.order = ColumnOrder(choice(j, "order", kColumnOrders, int(columns.order)));
    return columns;
}

// Decides which version number serializeTemplate writes.
bool pageFillsAcross(const PageSetup& page)
{
    return page.columns.used() && page.columns.order == ColumnOrder::AcrossThenDown;
}

Json writeColumns(const ColumnLayout& c)
{
    return {{"count", c.count}, {"gap", c.gapMm}, {"width", c.widthMm}, {"order", kColumnOrders[int(c.order)]}};
}

FontStyle readFont(const Json& j)
{
    // Family and size keep FontStyle's defaults when missing; bold, italic and underline default
    // to off.
    FontStyle font;
    if (!j.is_object())
        return font;
    font.family = text(j, "family", font.family);
    font.sizePt = number(j, "size", font.sizePt);
    font.bold = flag(j, "bold", false);
    font.italic = flag(j, "italic", false);
    font.underline = flag(j, "underline", false);
    return font;
}

FrameStyle readFrame(const Json& j)
{
    FrameStyle frame;
    QString sides;
    // The short form, such as "frame": "lb", sets only the sides and keeps the default width,
    // style and colour.
    if (j.is_string())
        sides = QString::fromStdString(j.get<std::string>());
    else if (j.is_object()) {
        sides = text(j, "sides");
        frame.widthMm = number(j, "width", frame.widthMm);
        frame.style = LineStyle(choice(j, "style", kLineStyles, 0));
        frame.color = color(j, "color", frame.color);
        // A side member that is no object keeps -1, which follows the frame's own width and style;
        // inside one, a missing width or an unknown style also gives -1.
        for (int side = 0; side < 4; ++side) {
            auto it = j.find(kSideNames[side]);
            if (it == j.end() || !it->is_object())
                continue;
            frame.sideWidthMm[size_t(side)] = number(*it, "width", -1);
            frame.sideStyle[size_t(side)] = choice(*it, "style", kLineStyles, -1);
        }
    }
    // Sides are single letters in any order, so "bl" and "lb" both mean left and bottom; other
    // characters are ignored.
    frame.left = sides.contains('l');
    frame.top = sides.contains('t');
    frame.right = sides.contains('r');
    frame.bottom = sides.contains('b');
    return frame;
}

HAlign readHAlign(const QString& s)
{
    // Any other text, including none, gives Left.
    if (s == QLatin1String("center"))
        return HAlign::Center;
    return s == QLatin1String("right") ? HAlign::Right : HAlign::Left;
}

VAlign readVAlign(const QString& s)
{
    if (s == QLatin1String("center"))
        return VAlign::Center;
    return s == QLatin1String("bottom") ? VAlign::Bottom : VAlign::Top;
}

ReportObject readObject(const Json& j)
{
    ReportObject o;
    // A missing type reads as a memo; any other name not in kObjectNames throws.
    const QString type = text(j, "type", QStringLiteral("memo"));
    bool known = false;
    // Names are distinct, so at most one entry matches and the loop need not stop early.
    for (const auto& [kind, name] : kObjectNames)
        if (type == QLatin1String(name)) {
            o.kind = kind;
            known = true;
        }
    if (!known)
        throw ReportError(QStringLiteral("unknown object type \"%1\"").arg(type));
    o.name = text(j, "name");
    o.x = number(j, "x", 0);
    o.y = number(j, "y", 0);
    o.width = number(j, "width", 0);
    o.height = number(j, "height", 0);
    o.visibleIf = text(j, "visibleIf");
    o.text = text(j, "text");
    // contains() is checked first because operator[] on a const JSON object expects the key to be
    // there.
    if (j.contains("font"))
        o.font = readFont(j["font"]);
    o.hAlign = readHAlign(text(j, "align"));
    o.vAlign = readVAlign(text(j, "valign"));
    o.wordWrap = flag(j, "wordWrap", true);
    o.stretch = flag(j, "stretch", false);
    o.autoHeight = flag(j, "autoHeight", false);
    o.shrinkToFit = flag(j, "shrinkToFit", false);
    o.clip = flag(j, "clip", false);
    // The angle is cut to whole quarter turns and brought into 0–270: -90 → -1 → 3 → 270, 450 → 5
    // → 1 → 90, and 45 → 0.
    o.rotation = ((whole(j, "rotation", 0, -3600, 3600) / 90 % 4 + 4) % 4) * 90;
    o.lineSpacing = number(j, "lineSpacing", 1);
    // Spacing of zero or below would stack lines on top of each other or reverse them, so it falls
    // back to 1.
    if (o.lineSpacing <= 0)
        o.lineSpacing = 1;
    o.textColor = color(j, "textColor", o.textColor);
    // With no backColor the colour stays invalid, which means transparent.
    o.backColor = color(j, "backColor", QColor());
    o.shiftWithStretch = flag(j, "shiftWithStretch", true);
    if (auto f = j.find("format"); f != j.end() && f->is_object()) {
        // An unknown kind reads as None, so the memo prints its values unformatted.
        o.format.kind = DisplayFormat::Kind(choice(*f, "kind", kFormatKinds, 0));
        o.format.pattern = text(*f, "pattern");
    }
    o.totalsReset = TotalsReset(choice(j, "totalsReset", kTotalsResets, 0));
    if (j.contains("frame"))
        o.frame = readFrame(j["frame"]);
    o.lineWidthMm = number(j, "lineWidth", o.lineWidthMm);
    // An empty fill means no fill; a name QColor cannot parse gives an invalid colour, which also
    // means no fill.
    const QString fill = text(j, "fill");
    if (!fill.isEmpty())
        o.fill = QColor(fill);
    o.source = text(j, "source");
    // The picture is stored as base64 text; when it is missing the bytes are empty and the source
    // is used.
    o.pictureData = QByteArray::fromBase64(text(j, "picture").toLatin1());
    o.keepAspect = flag(j, "keepAspect", true);
    // The type is lowercased so that "EAN13" and "ean13" are the same.
    o.barcodeType = text(j, "barcodeType", o.barcodeType).toLower();
    o.showText = flag(j, "showText", true);
    // Files from before these members printed one centred line and no quiet zones.
    o.textLayout = text(j, "textLayout") == QLatin1String("standard") ? BarcodeTextLayout::Standard
                                                                      : BarcodeTextLayout::Centered;
    o.quietZones = flag(j, "quietZones", false);
    return o;
}

Band readBand(const Json& j)
{
    Band band;
    // The kind is required: a missing or unknown kind throws.
    const QString kind = text(j, "kind");
    bool known = false;
    for (const auto& [k, name] : kBandNames)
        if (kind == QLatin1String(name)) {
            band.kind = k;
            known = true;
        }
    if (!known)
        throw ReportError(QStringLiteral("unknown band kind \"%1\"").arg(kind));
    band.name = text(j, "name");
    band.height = number(j, "height", band.height);
    band.dataSet = text(j, "dataSet");
    band.stretch = flag(j, "stretch", false);
    band.visibleIf = text(j, "visibleIf");
    band.printOnFirstPage = flag(j, "printOnFirstPage", true);
    band.printOnLastPage = flag(j, "printOnLastPage", true);
    band.startNewPage = flag(j, "startNewPage", false);
    band.condition = text(j, "condition");
    band.keepTogether = flag(j, "keepTogether", false);
    band.child = text(j, "child");
    band.keyField = text(j, "keyField");
    band.masterKeyField = text(j, "masterKeyField");
    if (j.contains("columns"))
        band.columns = readColumns(j["columns"], band.columns);
    // Negative counts read as 0.
    band.skipCells = whole(j, "skipCells", 0, 0, kMostSkippedCells);
    // Objects are read in file order; the first bad object throws and ends the whole parse.
    if (auto it = j.find("objects"); it != j.end() && it->is_array())
        for (const Json& o : *it)
            band.objects.push_back(readObject(o));
    return band;
}

Json writeFrame(const FrameStyle& frame)
{
    std::string sides;
    if (frame.left)
        sides += 'l';
    if (frame.top)
        sides += 't';
    if (frame.right)
        sides += 'r';
    if (frame.bottom)
        sides += 'b';
    // Sides and width are always written, even when no side is set; style and colour are written
    // only when they are not the defaults.
    Json j = {{"sides", sides}, {"width", frame.widthMm}};
    if (frame.style != LineStyle::Solid)
        j["style"] = kLineStyles[int(frame.style)];
    if (frame.color != QColor(Qt::black))
        j["color"] = colorText(frame.color);
    // Only per-side values that differ from -1 are written, so a side that follows the frame gets
    // no member.
    for (int side = 0; side < 4; ++side) {
        Json own = Json::object();
        if (frame.sideWidthMm[size_t(side)] >= 0)
            own["width"] = frame.sideWidthMm[size_t(side)];
        if (frame.sideStyle[size_t(side)] >= 0)
            own["style"] = kLineStyles[frame.sideStyle[size_t(side)]];
        if (!own.empty())
            j[kSideNames[side]] = own;
    }
    return j;
}

// The memo members a file leaves out while they hold their defaults.
void writeMemoOptions(const ReportObject& o, Json& j)
{
    if (o.autoHeight)
        j["autoHeight"] = true;
    if (o.shrinkToFit)
        j["shrinkToFit"] = true;
    if (o.clip)
        j["clip"] = true;
    if (o.rotation)
        j["rotation"] = o.rotation;
    if (o.lineSpacing != 1)
        j["lineSpacing"] = o.lineSpacing;
    if (o.textColor != QColor(Qt::black))
        j["textColor"] = colorText(o.textColor);
    if (o.backColor.isValid())
        j["backColor"] = colorText(o.backColor);
    if (o.format.kind != DisplayFormat::None)
        j["format"] = {{"kind", kFormatKinds[int(o.format.kind)]}, {"pattern", utf8(o.format.pattern)}};
    if (o.totalsReset != TotalsReset::ByPlace)
        j["totalsReset"] = kTotalsResets[int(o.totalsReset)];
    // A frame is written when it has a side or a non-solid style; otherwise the reader's
    // FrameStyle defaults apply.
    if (o.frame.any() || o.frame.style != LineStyle::Solid)
        j["frame"] = writeFrame(o.frame);
}

Json writeObject(const ReportObject& o)
{
    Json j;
    // Type, name and geometry are always written; the switch adds only the members of the object's
    // own kind.
    j["type"] = objectKindName(o.kind).toStdString();
    j["name"] = utf8(o.name);
    j["x"] = o.x;
    j["y"] = o.y;
    j["width"] = o.width;
    j["height"] = o.height;
    if (!o.visibleIf.isEmpty())
        j["visibleIf"] = utf8(o.visibleIf);
    if (!o.shiftWithStretch)
        j["shiftWithStretch"] = false;
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::Barcode: {
        j["text"] = utf8(o.text);
        j["font"] = {{"family", utf8(o.font.family)},
                     {"size", o.font.sizePt},
                     {"bold", o.font.bold},
                     {"italic", o.font.italic}};
        if (o.font.underline)
            j["font"]["underline"] = true;
        // A bar code shares the memo's text and font but stops here, so alignment, wrapping and
        // the other memo options are not written for it.
        if (o.kind == ObjectKind::Barcode) {
            j["barcodeType"] = utf8(o.barcodeType);
            j["showText"] = o.showText;
            // Always written, because a missing member reads back as Centered rather than the
            // struct's Standard.
            j["textLayout"] = o.textLayout == BarcodeTextLayout::Standard ? "standard" : "centered";
            // Always written, because a missing member reads back as false while the struct
            // defaults to true.
            j["quietZones"] = o.quietZones;
            break;
        }
        const char* h[] = {"left", "center", "right"};
        const char* v[] = {"top", "center", "bottom"};
        j["align"] = h[int(o.hAlign)];
        j["valign"] = v[int(o.vAlign)];
        j["wordWrap"] = o.wordWrap;
        j["stretch"] = o.stretch;
        writeMemoOptions(o, j);
        break;
    }
    case ObjectKind::Line:
    case ObjectKind::Rectangle:
        j["lineWidth"] = o.lineWidthMm;
        if (o.fill.isValid())
            j["fill"] = utf8(o.fill.name());
        break;
    case ObjectKind::Picture:
        j["source"] = utf8(o.source);
        if (!o.pictureData.isEmpty())
            j["picture"] = o.pictureData.toBase64().toStdString();
        j["keepAspect"] = o.keepAspect;
        break;
    }
    return j;
}

void writeBandOptions(const Band& b, Json& band)
{
    // Only values that differ from readBand's defaults are written.
    if (!b.printOnFirstPage)
        band["printOnFirstPage"] = false;
    if (!b.printOnLastPage)
        band["printOnLastPage"] = false;
    if (b.startNewPage)
        band["startNewPage"] = true;
    if (!b.condition.isEmpty())
        band["condition"] = utf8(b.condition);
    if (b.keepTogether)
        band["keepTogether"] = true;
    if (!b.child.isEmpty())
        band["child"] = utf8(b.child);
    if (!b.keyField.isEmpty())
        band["keyField"] = utf8(b.keyField);
    if (!b.masterKeyField.isEmpty())
        band["masterKeyField"] = utf8(b.masterKeyField);
    // A single-column layout is left out; reading it back gives the default layout.
    if (b.columns.used())
        band["columns"] = writeColumns(b.columns);
    if (b.skipCells)
        band["skipCells"] = b.skipCells;
}

}  // namespace

QString bandKindName(BandKind kind)
{
    for (const auto& [k, name] : kBandNames)
        if (k == kind)
            return QLatin1String(name);
    // A kind missing from kBandNames gives an empty name.
    return {};
}

QString objectKindName(ObjectKind kind)
{
    for (const auto& [k, name] : kObjectNames)
        if (k == kind)
            return QLatin1String(name);
    return {};
}

ReportTemplate parseTemplate(const QByteArray& utf8Json)
{
    Json doc;
    try {
        // Parsing goes through parseBoundedJson; the JSON library's exceptions are turned into one
        // ReportError.
        doc = parseBoundedJson(std::string_view(utf8Json.constData(), size_t(utf8Json.size())),
                               QStringLiteral("the template"));
    } catch (const Json::exception&) {
        throw ReportError(QStringLiteral("the template is not a report file"));
    }
    if (!doc.is_object())
        throw ReportError(QStringLiteral("the template is not a report file"));
    // The same message is given whether the bytes are not JSON, not an object, or lack the
    // "tillhost-report" tag.
    if (text(doc, "format") != QLatin1String("tillhost-report"))
        throw ReportError(QStringLiteral("the template is not a report file"));
    // Clamped to the int range first; a missing version reads as 0 and is refused, and 2.9 reads
    // as 2.
    const int version = whole(doc, "version", 0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (version < 1 || version > kTemplateVersion)
        throw ReportError(QStringLiteral("report file version %1 is not supported").arg(version));

    ReportTemplate report;
    if (auto it = doc.find("page"); it != doc.end() && it->is_object()) {
        const Json& p = *it;
        PageSetup& page = report.page;
        page.width = number(p, "width", page.width);
        page.height = number(p, "height", page.height);
        // Any value other than "landscape" means portrait; width and height stay in portrait terms
        // and PageSetup swaps them.
        page.landscape = text(p, "orientation") == QLatin1String("landscape");
        page.continuous = flag(p, "continuous", false);
        // Margins must be exactly four entries, in the order left, top, right, bottom; an array of
        // any other length is ignored.
        if (auto m = p.find("margins"); m != p.end() && m->is_array() && m->size() == 4) {
            // Like any other member, a margin that is no number keeps its default.
            const auto margin = [&](size_t i, double fallback) {
                return (*m)[i].is_number() ? (*m)[i].get<double>() : fallback;
            };
            page.marginLeft = margin(0, page.marginLeft);
            page.marginTop = margin(1, page.marginTop);
            page.marginRight = margin(2, page.marginRight);
            page.marginBottom = margin(3, page.marginBottom);
        }
        // The page's own default, down then across, is passed in so that a "columns" member
        // without an order keeps it.
        if (p.contains("columns"))
            page.columns = readColumns(p["columns"], page.columns);
        // Version 1 engines wrote the band's default order for the page too
        // and filled its columns down then across: print those files as then.
        if (version < 2)
            page.columns.order = ColumnOrder::DownThenAcross;
        // For example, a 20 mm wide page with 10 mm margins on each side leaves no content width
        // and is refused; a continuous page may have any height. These checks run only when the
        // file has a "page" object.
        if (page.width <= 0 || (!page.continuous && page.height <= 0) || page.contentWidth() <= 0)
            throw ReportError(QStringLiteral("the template's page size is not usable"));
    }
    // A "bands" member that is no array leaves the template with no bands.
    if (auto it = doc.find("bands"); it != doc.end() && it->is_array())
        for (const Json& b : *it)
            report.bands.push_back(readBand(b));
    return report;
}

QByteArray serializeTemplate(const ReportTemplate& report)
{
    Json doc;
    doc["format"] = "tillhost-report";
    // Version 2 is written only when the page fills its columns across; in every other case
    // reading back as version 1, which forces down then across, gives the same order or one that
    // does not matter with a single column.
    doc["version"] = pageFillsAcross(report.page) ? 2 : 1;
    const PageSetup& p = report.page;
    // All page members are written, defaults included.
    doc["page"] = {{"width", p.width},
                   {"height", p.height},
                   {"margins", {p.marginLeft, p.marginTop, p.marginRight, p.marginBottom}},
                   {"orientation", p.landscape ? "landscape" : "portrait"},
                   {"continuous", p.continuous}};
    if (p.columns.used())
        doc["page"]["columns"] = writeColumns(p.columns);
    Json bands = Json::array();
    for (const Band& b : report.bands) {
        Json band;
        band["kind"] = bandKindName(b.kind).toStdString();
        band["name"] = utf8(b.name);
        band["height"] = b.height;
        if (!b.dataSet.isEmpty())
            band["dataSet"] = utf8(b.dataSet);
        band["stretch"] = b.stretch;
        if (!b.visibleIf.isEmpty())
            band["visibleIf"] = utf8(b.visibleIf);
        writeBandOptions(b, band);
        Json objects = Json::array();
        for (const ReportObject& o : b.objects)
            objects.push_back(writeObject(o));
        band["objects"] = objects;
        bands.push_back(band);
    }
    doc["bands"] = bands;
    // ordered_json keeps members in the order they were set; the output is indented by 2 spaces.
    return QByteArray::fromStdString(doc.dump(2));
}

ReportTemplate loadTemplateFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("cannot open the template %1").arg(path));
    // The path, modification time and bytes are handed together to the shared ParsedTemplateCache.
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    return ParsedTemplateCache::shared().templateOf(path, modified, file.readAll());
}

void saveTemplateFile(const ReportTemplate& report, const QString& path)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves any existing template as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(serializeTemplate(report)) < 0 || !file.commit())
        throw ReportError(QStringLiteral("cannot write the template %1").arg(path));
}

}  // namespace report
