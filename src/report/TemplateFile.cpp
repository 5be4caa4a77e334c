#include "report/TemplateFile.h"

#include "report/ReportError.h"

#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>

namespace report {

using Json = nlohmann::ordered_json;

namespace {

const std::pair<BandKind, const char*> kBandNames[] = {
    {BandKind::ReportTitle, "reportTitle"},   {BandKind::PageHeader, "pageHeader"},
    {BandKind::MasterData, "masterData"},     {BandKind::DetailData, "detailData"},
    {BandKind::MasterFooter, "masterFooter"}, {BandKind::PageFooter, "pageFooter"},
    {BandKind::ReportSummary, "reportSummary"},
};
const std::pair<ObjectKind, const char*> kObjectNames[] = {
    {ObjectKind::Memo, "memo"},       {ObjectKind::Line, "line"},       {ObjectKind::Rectangle, "rectangle"},
    {ObjectKind::Picture, "picture"}, {ObjectKind::Barcode, "barcode"},
};

QString text(const Json& j, const char* key, const QString& fallback = {})
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

double number(const Json& j, const char* key, double fallback)
{
    auto it = j.find(key);
    return (it != j.end() && it->is_number()) ? it->get<double>() : fallback;
}

bool flag(const Json& j, const char* key, bool fallback)
{
    auto it = j.find(key);
    return (it != j.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

std::string utf8(const QString& s) { return s.toStdString(); }

FontStyle readFont(const Json& j)
{
    FontStyle font;
    if (!j.is_object())
        return font;
    font.family = text(j, "family", font.family);
    font.sizePt = number(j, "size", font.sizePt);
    font.bold = flag(j, "bold", false);
    font.italic = flag(j, "italic", false);
    return font;
}

FrameStyle readFrame(const Json& j)
{
    FrameStyle frame;
    QString sides;
    if (j.is_string())
        sides = QString::fromStdString(j.get<std::string>());
    else if (j.is_object()) {
        sides = text(j, "sides");
        frame.widthMm = number(j, "width", frame.widthMm);
    }
    frame.left = sides.contains('l');
    frame.top = sides.contains('t');
    frame.right = sides.contains('r');
    frame.bottom = sides.contains('b');
    return frame;
}

HAlign readHAlign(const QString& s)
{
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
    const QString type = text(j, "type", QStringLiteral("memo"));
    bool known = false;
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
    if (j.contains("font"))
        o.font = readFont(j["font"]);
    o.hAlign = readHAlign(text(j, "align"));
    o.vAlign = readVAlign(text(j, "valign"));
    o.wordWrap = flag(j, "wordWrap", true);
    o.stretch = flag(j, "stretch", false);
    if (j.contains("frame"))
        o.frame = readFrame(j["frame"]);
    o.lineWidthMm = number(j, "lineWidth", o.lineWidthMm);
    const QString fill = text(j, "fill");
    if (!fill.isEmpty())
        o.fill = QColor(fill);
    o.source = text(j, "source");
    o.keepAspect = flag(j, "keepAspect", true);
    o.barcodeType = text(j, "barcodeType", o.barcodeType).toLower();
    o.showText = flag(j, "showText", true);
    return o;
}

Band readBand(const Json& j)
{
    Band band;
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
    if (auto it = j.find("objects"); it != j.end() && it->is_array())
        for (const Json& o : *it)
            band.objects.push_back(readObject(o));
    return band;
}

Json writeObject(const ReportObject& o)
{
    Json j;
    j["type"] = objectKindName(o.kind).toStdString();
    j["name"] = utf8(o.name);
    j["x"] = o.x;
    j["y"] = o.y;
    j["width"] = o.width;
    j["height"] = o.height;
    if (!o.visibleIf.isEmpty())
        j["visibleIf"] = utf8(o.visibleIf);
    switch (o.kind) {
    case ObjectKind::Memo:
    case ObjectKind::Barcode: {
        j["text"] = utf8(o.text);
        j["font"] = {{"family", utf8(o.font.family)}, {"size", o.font.sizePt}, {"bold", o.font.bold}, {"italic", o.font.italic}};
        if (o.kind == ObjectKind::Barcode) {
            j["barcodeType"] = utf8(o.barcodeType);
            j["showText"] = o.showText;
            break;
        }
        const char* h[] = {"left", "center", "right"};
        const char* v[] = {"top", "center", "bottom"};
        j["align"] = h[int(o.hAlign)];
        j["valign"] = v[int(o.vAlign)];
        j["wordWrap"] = o.wordWrap;
        j["stretch"] = o.stretch;
        if (o.frame.any()) {
            std::string sides;
            if (o.frame.left) sides += 'l';
            if (o.frame.top) sides += 't';
            if (o.frame.right) sides += 'r';
            if (o.frame.bottom) sides += 'b';
            j["frame"] = {{"sides", sides}, {"width", o.frame.widthMm}};
        }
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
        j["keepAspect"] = o.keepAspect;
        break;
    }
    return j;
}

}  // namespace

QString bandKindName(BandKind kind)
{
    for (const auto& [k, name] : kBandNames)
        if (k == kind)
            return QLatin1String(name);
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
    Json doc = Json::parse(utf8Json.begin(), utf8Json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw ReportError(QStringLiteral("the template is not a report file"));
    if (text(doc, "format") != QLatin1String("tillhost-report"))
        throw ReportError(QStringLiteral("the template is not a report file"));
    const int version = int(number(doc, "version", 0));
    if (version < 1 || version > kTemplateVersion)
        throw ReportError(QStringLiteral("report file version %1 is not supported").arg(version));

    ReportTemplate report;
    if (auto it = doc.find("page"); it != doc.end() && it->is_object()) {
        const Json& p = *it;
        PageSetup& page = report.page;
        page.width = number(p, "width", page.width);
        page.height = number(p, "height", page.height);
        page.landscape = text(p, "orientation") == QLatin1String("landscape");
        page.continuous = flag(p, "continuous", false);
        if (auto m = p.find("margins"); m != p.end() && m->is_array() && m->size() == 4) {
            // Like any other member, a margin that is no number keeps its default.
            const auto margin = [&](size_t i, double fallback) { return (*m)[i].is_number() ? (*m)[i].get<double>() : fallback; };
            page.marginLeft = margin(0, page.marginLeft);
            page.marginTop = margin(1, page.marginTop);
            page.marginRight = margin(2, page.marginRight);
            page.marginBottom = margin(3, page.marginBottom);
        }
        if (page.width <= 0 || (!page.continuous && page.height <= 0) || page.contentWidth() <= 0)
            throw ReportError(QStringLiteral("the template's page size is not usable"));
    }
    if (auto it = doc.find("bands"); it != doc.end() && it->is_array())
        for (const Json& b : *it)
            report.bands.push_back(readBand(b));
    return report;
}

QByteArray serializeTemplate(const ReportTemplate& report)
{
    Json doc;
    doc["format"] = "tillhost-report";
    doc["version"] = kTemplateVersion;
    const PageSetup& p = report.page;
    doc["page"] = {{"width", p.width},
                   {"height", p.height},
                   {"margins", {p.marginLeft, p.marginTop, p.marginRight, p.marginBottom}},
                   {"orientation", p.landscape ? "landscape" : "portrait"},
                   {"continuous", p.continuous}};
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
        Json objects = Json::array();
        for (const ReportObject& o : b.objects)
            objects.push_back(writeObject(o));
        band["objects"] = objects;
        bands.push_back(band);
    }
    doc["bands"] = bands;
    return QByteArray::fromStdString(doc.dump(2));
}

ReportTemplate loadTemplateFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("cannot open the template %1").arg(path));
    return parseTemplate(file.readAll());
}

void saveTemplateFile(const ReportTemplate& report, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(serializeTemplate(report)) < 0 || !file.commit())
        throw ReportError(QStringLiteral("cannot write the template %1").arg(path));
}

ReportObject* ReportTemplate::findObject(const QString& name)
{
    for (Band& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name == name)
                return &o;
    return nullptr;
}

const Band* ReportTemplate::findBand(BandKind kind) const
{
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

}  // namespace report
