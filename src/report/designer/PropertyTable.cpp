#include "PropertyTable.h"

#include "DesignNames.h"

#include <iterator>
#include <type_traits>

namespace report {

namespace {

using ObjectRow = PropertyRow<ReportObject>;
using BandRow = PropertyRow<Band>;
using PageRow = PropertyRow<PageSetup>;

const QStringList kBarcodeTypes = {QStringLiteral("code128"), QStringLiteral("ean13"), QStringLiteral("qr")};

bool isText(const ReportObject& o) { return o.kind == ObjectKind::Memo; }
bool hasFont(const ReportObject& o) { return o.kind == ObjectKind::Memo || o.kind == ObjectKind::Barcode; }
bool isShape(const ReportObject& o) { return o.kind == ObjectKind::Line || o.kind == ObjectKind::Rectangle; }
bool isPicture(const ReportObject& o) { return o.kind == ObjectKind::Picture; }
bool isBarcode(const ReportObject& o) { return o.kind == ObjectKind::Barcode; }

// A millimetre member of any model.
template <class Model>
PropertyRow<Model> millimetres(const char* key, const QString& caption, double Model::*member)
{
    PropertyRow<Model> row{QLatin1String(key), caption, PropertyKind::Number,
                           [member](const Model& m) { return QVariant(m.*member); },
                           [member](Model& m, const QVariant& v) { m.*member = v.toDouble(); }, {}, {}, QStringLiteral(" mm")};
    return row;
}

template <class Model>
PropertyRow<Model> flag(const char* key, const QString& caption, bool Model::*member,
                        std::common_type_t<std::function<bool(const Model&)>> appliesTo = {})
{
    return {QLatin1String(key), caption, PropertyKind::Flag, [member](const Model& m) { return QVariant(m.*member); },
            [member](Model& m, const QVariant& v) { m.*member = v.toBool(); }, std::move(appliesTo), {}, {}};
}

template <class Model>
PropertyRow<Model> text(const char* key, const QString& caption, QString Model::*member,
                        std::common_type_t<std::function<bool(const Model&)>> appliesTo = {})
{
    return {QLatin1String(key), caption, PropertyKind::Text, [member](const Model& m) { return QVariant(m.*member); },
            [member](Model& m, const QVariant& v) { m.*member = v.toString(); }, std::move(appliesTo), {}, {}};
}

ObjectRow frameSide(const char* key, const QString& caption, bool FrameStyle::*side)
{
    return {QLatin1String(key), caption, PropertyKind::Flag,
            [side](const ReportObject& o) { return QVariant(o.frame.*side); },
            [side](ReportObject& o, const QVariant& v) { o.frame.*side = v.toBool(); }, isText, {}, {}};
}

std::vector<ObjectRow> makeObjectRows()
{
    std::vector<ObjectRow> rows = {
        text("name", QStringLiteral("名称"), &ReportObject::name),
        millimetres("x", QStringLiteral("左"), &ReportObject::x),
        millimetres("y", QStringLiteral("上"), &ReportObject::y),
        millimetres("width", QStringLiteral("宽度"), &ReportObject::width),
        millimetres("height", QStringLiteral("高度"), &ReportObject::height),
        text("visibleIf", QStringLiteral("显示条件"), &ReportObject::visibleIf),
        text("text", QStringLiteral("内容"), &ReportObject::text, hasFont),
        {QStringLiteral("fontFamily"), QStringLiteral("字体"), PropertyKind::FontFamily,
         [](const ReportObject& o) { return QVariant(o.font.family); },
         [](ReportObject& o, const QVariant& v) { o.font.family = v.toString(); }, hasFont, {}, {}},
        {QStringLiteral("fontSize"), QStringLiteral("字号"), PropertyKind::Number,
         [](const ReportObject& o) { return QVariant(o.font.sizePt); },
         [](ReportObject& o, const QVariant& v) { o.font.sizePt = v.toDouble(); }, hasFont, {}, QStringLiteral(" pt")},
        {QStringLiteral("bold"), QStringLiteral("粗体"), PropertyKind::Flag,
         [](const ReportObject& o) { return QVariant(o.font.bold); },
         [](ReportObject& o, const QVariant& v) { o.font.bold = v.toBool(); }, hasFont, {}, {}},
        {QStringLiteral("italic"), QStringLiteral("斜体"), PropertyKind::Flag,
         [](const ReportObject& o) { return QVariant(o.font.italic); },
         [](ReportObject& o, const QVariant& v) { o.font.italic = v.toBool(); }, hasFont, {}, {}},
        {QStringLiteral("align"), QStringLiteral("水平对齐"), PropertyKind::Choice,
         [](const ReportObject& o) { return QVariant(int(o.hAlign)); },
         [](ReportObject& o, const QVariant& v) { o.hAlign = HAlign(v.toInt()); }, isText,
         {QStringLiteral("左"), QStringLiteral("居中"), QStringLiteral("右")}, {}},
        {QStringLiteral("valign"), QStringLiteral("垂直对齐"), PropertyKind::Choice,
         [](const ReportObject& o) { return QVariant(int(o.vAlign)); },
         [](ReportObject& o, const QVariant& v) { o.vAlign = VAlign(v.toInt()); }, isText,
         {QStringLiteral("上"), QStringLiteral("居中"), QStringLiteral("下")}, {}},
        flag("wordWrap", QStringLiteral("自动换行"), &ReportObject::wordWrap, std::function<bool(const ReportObject&)>(isText)),
        flag("stretch", QStringLiteral("自动伸展"), &ReportObject::stretch, std::function<bool(const ReportObject&)>(isText)),
        frameSide("frameLeft", QStringLiteral("左框线"), &FrameStyle::left),
        frameSide("frameTop", QStringLiteral("上框线"), &FrameStyle::top),
        frameSide("frameRight", QStringLiteral("右框线"), &FrameStyle::right),
        frameSide("frameBottom", QStringLiteral("下框线"), &FrameStyle::bottom),
        {QStringLiteral("frameWidth"), QStringLiteral("框线宽度"), PropertyKind::Number,
         [](const ReportObject& o) { return QVariant(o.frame.widthMm); },
         [](ReportObject& o, const QVariant& v) { o.frame.widthMm = v.toDouble(); }, isText, {}, QStringLiteral(" mm")},
        {QStringLiteral("lineWidth"), QStringLiteral("线宽"), PropertyKind::Number,
         [](const ReportObject& o) { return QVariant(o.lineWidthMm); },
         [](ReportObject& o, const QVariant& v) { o.lineWidthMm = v.toDouble(); }, isShape, {}, QStringLiteral(" mm")},
        {QStringLiteral("fill"), QStringLiteral("填充颜色"), PropertyKind::Colour,
         [](const ReportObject& o) { return QVariant(o.fill.isValid() ? o.fill.name() : QString()); },
         [](ReportObject& o, const QVariant& v) { o.fill = v.toString().isEmpty() ? QColor() : QColor(v.toString()); },
         [](const ReportObject& o) { return o.kind == ObjectKind::Rectangle; }, {}, {}},
        text("source", QStringLiteral("图片来源"), &ReportObject::source, std::function<bool(const ReportObject&)>(isPicture)),
        flag("keepAspect", QStringLiteral("保持比例"), &ReportObject::keepAspect, std::function<bool(const ReportObject&)>(isPicture)),
        {QStringLiteral("barcodeType"), QStringLiteral("条码类型"), PropertyKind::Choice,
         [](const ReportObject& o) { return QVariant(std::max(0, int(kBarcodeTypes.indexOf(o.barcodeType)))); },
         [](ReportObject& o, const QVariant& v) { o.barcodeType = kBarcodeTypes.value(v.toInt(), kBarcodeTypes[0]); },
         isBarcode, kBarcodeTypes, {}},
        flag("showText", QStringLiteral("显示文字"), &ReportObject::showText, std::function<bool(const ReportObject&)>(isBarcode)),
    };
    return rows;
}

std::vector<BandRow> makeBandRows()
{
    QStringList kinds;
    for (BandKind kind : DesignNames::bandKinds())
        kinds << DesignNames::bandCaption(kind);
    const auto walks = [](const Band& b) { return b.kind == BandKind::MasterData || b.kind == BandKind::DetailData; };
    return {
        text("bandName", QStringLiteral("名称"), &Band::name),
        {QStringLiteral("bandKind"), QStringLiteral("类型"), PropertyKind::Choice,
         [](const Band& b) { return QVariant(DesignNames::bandRank(b.kind)); },
         [](Band& b, const QVariant& v) { b.kind = DesignNames::bandKinds().at(size_t(v.toInt())); }, {}, kinds, {}},
        millimetres("bandHeight", QStringLiteral("高度"), &Band::height),
        {QStringLiteral("dataSet"), QStringLiteral("数据集"), PropertyKind::DataSet,
         [](const Band& b) { return QVariant(b.dataSet); },
         [](Band& b, const QVariant& v) { b.dataSet = v.toString(); }, walks, {}, {}},
        flag("bandStretch", QStringLiteral("自动伸展"), &Band::stretch),
        text("bandVisibleIf", QStringLiteral("显示条件"), &Band::visibleIf),
    };
}

// Paper the shops use; choosing one sets the size and whether it is a roll.
const struct {
    const char* caption;
    double width, height;
    bool roll;
} kPapers[] = {{"A4", 210, 297, false},        {"A5", 148, 210, false},       {"B5", 176, 250, false},
               {"58 mm 卷纸", 58, 0, true}, {"80 mm 卷纸", 80, 0, true}};

PageRow paperRow()
{
    QStringList captions;
    for (const auto& paper : kPapers)
        captions << QString::fromUtf8(paper.caption);
    captions << QStringLiteral("自定义");
    const int custom = int(std::size(kPapers));
    return {QStringLiteral("paper"), QStringLiteral("纸张"), PropertyKind::Choice,
            [custom](const PageSetup& p) {
                for (int i = 0; i < custom; ++i)
                    if (kPapers[i].width == p.width && kPapers[i].height == p.height && kPapers[i].roll == p.continuous)
                        return QVariant(i);
                return QVariant(custom);
            },
            [custom](PageSetup& p, const QVariant& v) {
                const int i = v.toInt();
                if (i < 0 || i >= custom)
                    return;  // custom: the sizes below say it
                p.width = kPapers[i].width;
                p.height = kPapers[i].height;
                p.continuous = kPapers[i].roll;
            },
            {}, captions, {}};
}

std::vector<PageRow> makePageRows()
{
    return {
        paperRow(),
        millimetres("pageWidth", QStringLiteral("纸张宽度"), &PageSetup::width),
        millimetres("pageHeight", QStringLiteral("纸张高度"), &PageSetup::height),
        {QStringLiteral("orientation"), QStringLiteral("方向"), PropertyKind::Choice,
         [](const PageSetup& p) { return QVariant(p.landscape ? 1 : 0); },
         [](PageSetup& p, const QVariant& v) { p.landscape = v.toInt() == 1; }, {},
         {QStringLiteral("纵向"), QStringLiteral("横向")}, {}},
        millimetres("marginLeft", QStringLiteral("左边距"), &PageSetup::marginLeft),
        millimetres("marginTop", QStringLiteral("上边距"), &PageSetup::marginTop),
        millimetres("marginRight", QStringLiteral("右边距"), &PageSetup::marginRight),
        millimetres("marginBottom", QStringLiteral("下边距"), &PageSetup::marginBottom),
        flag("continuous", QStringLiteral("连续纸"), &PageSetup::continuous),
    };
}

}  // namespace

const std::vector<PropertyRow<ReportObject>>& PropertyTable::objectRows()
{
    static const auto rows = makeObjectRows();
    return rows;
}

const std::vector<PropertyRow<Band>>& PropertyTable::bandRows()
{
    static const auto rows = makeBandRows();
    return rows;
}

const std::vector<PropertyRow<PageSetup>>& PropertyTable::pageRows()
{
    static const auto rows = makePageRows();
    return rows;
}

}  // namespace report
