/*
 * Builds the three row tables the inspector binds: object rows, band rows and page rows. Small
 * template helpers turn a pointer to member into a row of one kind, while nested fields such as
 * font, frame and format are written out inline. Predicates on each row choose which object or
 * band kinds show it, and the order of each vector is the order of the rows on screen. Each table
 * is built once, on the first call to its PropertyTable accessor, and then returned by reference
 * unchanged.
 */
#include "PropertyTable.h"

#include "DesignNames.h"
#include "report/BarcodeBuilder.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace report {

namespace {

using ObjectRow = PropertyRow<ReportObject>;
using BandRow = PropertyRow<Band>;
using PageRow = PropertyRow<PageSetup>;

// Built once, and the combo captions, the getter and the setter all read this same list, so a
// barcode type's choice index is its position here.
const QStringList& barcodeTypeNames()
{
    static const QStringList names = barcodeTypes();
    return names;
}

// frameStyle stores the combo index as LineStyle(index), so these captions must stay in that
// enum's order; sideStyle puts one entry in front of them.
const QStringList kLineStyles = {QStringLiteral("实线"), QStringLiteral("虚线"), QStringLiteral("点线"),
                                 QStringLiteral("点划线"), QStringLiteral("双线")};
// Maps a rotation combo index to degrees: index 2 is 180.
const int kRotations[] = {0, 90, 180, 270};

// Only Memo counts as text: barcodes get font and content rows through hasFont but no frame,
// alignment or format rows.
bool isText(const ReportObject& o) { return o.kind == ObjectKind::Memo; }
bool hasFont(const ReportObject& o) { return o.kind == ObjectKind::Memo || o.kind == ObjectKind::Barcode; }
bool isShape(const ReportObject& o) { return o.kind == ObjectKind::Line || o.kind == ObjectKind::Rectangle; }
bool isPicture(const ReportObject& o) { return o.kind == ObjectKind::Picture; }
bool isBarcode(const ReportObject& o) { return o.kind == ObjectKind::Barcode; }

// A millimetre member of any model.
template <class Model> PropertyRow<Model> millimetres(const char* key, const QString& caption, double Model::*member)
{
    // No appliesTo, so the row shows on every model of its type.
    PropertyRow<Model> row{QLatin1String(key),
                           caption,
                           PropertyKind::Number,
                           [member](const Model& m) { return QVariant(m.*member); },
                           [member](Model& m, const QVariant& v) { m.*member = v.toDouble(); },
                           {},
                           {},
                           QStringLiteral(" mm")};
    return row;
}

// Wrapping the predicate type in std::common_type_t keeps it out of template deduction, so Model
// comes from the member pointer alone and a plain function such as isText converts to
// std::function.
template <class Model>
PropertyRow<Model> flag(const char* key, const QString& caption, bool Model::*member,
                        std::common_type_t<std::function<bool(const Model&)>> appliesTo = {})
{
    return {QLatin1String(key),
            caption,
            PropertyKind::Flag,
            [member](const Model& m) { return QVariant(m.*member); },
            [member](Model& m, const QVariant& v) { m.*member = v.toBool(); },
            std::move(appliesTo),
            {},
            {}};
}

template <class Model>
PropertyRow<Model> text(const char* key, const QString& caption, QString Model::*member,
                        std::common_type_t<std::function<bool(const Model&)>> appliesTo = {})
{
    return {QLatin1String(key),
            caption,
            PropertyKind::Text,
            [member](const Model& m) { return QVariant(m.*member); },
            [member](Model& m, const QVariant& v) { m.*member = v.toString(); },
            std::move(appliesTo),
            {},
            {}};
}

// A whole number shown in the number editor.
template <class Model, class Int>
PropertyRow<Model> whole(const char* key, const QString& caption, Int Model::*member,
                         std::common_type_t<std::function<bool(const Model&)>> appliesTo = {})
{
    // The spin box works in doubles; writing rounds to the nearest whole number, so 2.6 stores 3.
    return {QLatin1String(key),
            caption,
            PropertyKind::Number,
            [member](const Model& m) { return QVariant(double(m.*member)); },
            [member](Model& m, const QVariant& v) { m.*member = Int(qRound(v.toDouble())); },
            std::move(appliesTo),
            {},
            {}};
}

// An enum member picked from captions in the enum's order.
template <class Model, class Enum>
PropertyRow<Model> choice(const char* key, const QString& caption, Enum Model::*member, const QStringList& captions,
                          std::common_type_t<std::function<bool(const Model&)>> appliesTo = {})
{
    // The combo index is the enum's integer value, so captions must follow the enum's order.
    return {QLatin1String(key),
            caption,
            PropertyKind::Choice,
            [member](const Model& m) { return QVariant(int(m.*member)); },
            [member](Model& m, const QVariant& v) { m.*member = Enum(v.toInt()); },
            std::move(appliesTo),
            captions,
            {}};
}

// A colour member; an invalid colour is written as an empty name.
template <class Model>
PropertyRow<Model> colour(const char* key, const QString& caption, QColor Model::*member,
                          std::common_type_t<std::function<bool(const Model&)>> appliesTo = {})
{
    // Round-trips "no colour": an invalid QColor shows as empty text, and empty text stores an
    // invalid QColor.
    return {
        QLatin1String(key),
        caption,
        PropertyKind::Colour,
        [member](const Model& m) { return QVariant((m.*member).isValid() ? (m.*member).name() : QString()); },
        [member](Model& m, const QVariant& v) { m.*member = v.toString().isEmpty() ? QColor() : QColor(v.toString()); },
        std::move(appliesTo),
        {},
        {}};
}

// The column layout of a band or of the page.
template <class Model>
std::vector<PropertyRow<Model>> columnRows(const char* prefix, ColumnLayout Model::*member,
                                           std::common_type_t<std::function<bool(const Model&)>> appliesTo = {})
{
    // Keys get the prefix, so "band" gives "bandColumnCount" and "page" gives "pageColumnCount",
    // keeping band and page keys apart.
    const auto key = [prefix](const char* name) { return QLatin1String(prefix) + QLatin1String(name); };
    return {
        {key("ColumnCount"),
         QStringLiteral("列数"),
         PropertyKind::Number,
         [member](const Model& m) { return QVariant(double((m.*member).count)); },
         [member](Model& m, const QVariant& v) { (m.*member).count = std::max(1, int(qRound(v.toDouble()))); },
         appliesTo,
         {},
         {}},
        {key("ColumnGap"),
         QStringLiteral("列间距"),
         PropertyKind::Number,
         [member](const Model& m) { return QVariant((m.*member).gapMm); },
         [member](Model& m, const QVariant& v) { (m.*member).gapMm = v.toDouble(); },
         appliesTo,
         {},
         QStringLiteral(" mm")},
        {key("ColumnWidth"),
         QStringLiteral("列宽(0 为平分)"),
         PropertyKind::Number,
         [member](const Model& m) { return QVariant((m.*member).widthMm); },
         [member](Model& m, const QVariant& v) { (m.*member).widthMm = std::max(0.0, v.toDouble()); },
         appliesTo,
         {},
         QStringLiteral(" mm")},
        {key("ColumnOrder"),
         QStringLiteral("排列顺序"),
         PropertyKind::Choice,
         [member](const Model& m) { return QVariant(int((m.*member).order)); },
         [member](Model& m, const QVariant& v) { (m.*member).order = ColumnOrder(v.toInt()); },
         appliesTo,
         {QStringLiteral("先横后竖"), QStringLiteral("先竖后横")},
         {}},
    };
}

// A negative width stores exactly -1, the caption's "same as frame" value: -0.3 stores -1, while 0
// stays 0.
ObjectRow sideWidth(const char* key, const QString& caption, FrameSide side,
                    const std::function<bool(const ReportObject&)>& appliesTo)
{
    return {QLatin1String(key),
            caption,
            PropertyKind::Number,
            [side](const ReportObject& o) { return QVariant(o.frame.sideWidthMm[side]); },
            [side](ReportObject& o, const QVariant& v) {
                o.frame.sideWidthMm[side] = v.toDouble() < 0 ? -1 : v.toDouble();
            },
            appliesTo,
            {},
            QStringLiteral(" mm")};
}

ObjectRow sideStyle(const char* key, const QString& caption, FrameSide side,
                    const std::function<bool(const ReportObject&)>& appliesTo)
{
    return {QLatin1String(key),
            caption,
            PropertyKind::Choice,
            [side](const ReportObject& o) { return QVariant(o.frame.sideStyle[side] + 1); },
            [side](ReportObject& o, const QVariant& v) { o.frame.sideStyle[side] = v.toInt() - 1; },
            appliesTo,
            QStringList{QStringLiteral("同框线样式")} + kLineStyles,
            {}};
}

// The four border on/off flags, shown for memos only.
ObjectRow frameSide(const char* key, const QString& caption, bool FrameStyle::*side)
{
    return {QLatin1String(key),
            caption,
            PropertyKind::Flag,
            [side](const ReportObject& o) { return QVariant(o.frame.*side); },
            [side](ReportObject& o, const QVariant& v) { o.frame.*side = v.toBool(); },
            isText,
            {},
            {}};
}

std::vector<ObjectRow> makeObjectRows()
{
    // Shared predicates as std::function values, handed to several helper calls below.
    const std::function<bool(const ReportObject&)> memo = isText, barcode = isBarcode;
    std::vector<ObjectRow> rows = {
        text("name", QStringLiteral("名称"), &ReportObject::name),
        millimetres("x", QStringLiteral("左"), &ReportObject::x),
        millimetres("y", QStringLiteral("上"), &ReportObject::y),
        millimetres("width", QStringLiteral("宽度"), &ReportObject::width),
        millimetres("height", QStringLiteral("高度"), &ReportObject::height),
        text("visibleIf", QStringLiteral("显示条件"), &ReportObject::visibleIf),
        text("text", QStringLiteral("内容"), &ReportObject::text, hasFont),
        {QStringLiteral("fontFamily"),
         QStringLiteral("字体"),
         PropertyKind::FontFamily,
         [](const ReportObject& o) { return QVariant(o.font.family); },
         [](ReportObject& o, const QVariant& v) { o.font.family = v.toString(); },
         hasFont,
         {},
         {}},
        {QStringLiteral("fontSize"),
         QStringLiteral("字号"),
         PropertyKind::Number,
         [](const ReportObject& o) { return QVariant(o.font.sizePt); },
         [](ReportObject& o, const QVariant& v) { o.font.sizePt = v.toDouble(); },
         hasFont,
         {},
         QStringLiteral(" pt")},
        {QStringLiteral("bold"),
         QStringLiteral("粗体"),
         PropertyKind::Flag,
         [](const ReportObject& o) { return QVariant(o.font.bold); },
         [](ReportObject& o, const QVariant& v) { o.font.bold = v.toBool(); },
         hasFont,
         {},
         {}},
        {QStringLiteral("italic"),
         QStringLiteral("斜体"),
         PropertyKind::Flag,
         [](const ReportObject& o) { return QVariant(o.font.italic); },
         [](ReportObject& o, const QVariant& v) { o.font.italic = v.toBool(); },
         hasFont,
         {},
         {}},
        {QStringLiteral("underline"),
         QStringLiteral("下划线"),
         PropertyKind::Flag,
         [](const ReportObject& o) { return QVariant(o.font.underline); },
         [](ReportObject& o, const QVariant& v) { o.font.underline = v.toBool(); },
         isText,
         {},
         {}},
        {QStringLiteral("align"),
         QStringLiteral("水平对齐"),
         PropertyKind::Choice,
         [](const ReportObject& o) { return QVariant(int(o.hAlign)); },
         [](ReportObject& o, const QVariant& v) { o.hAlign = HAlign(v.toInt()); },
         isText,
         {QStringLiteral("左"), QStringLiteral("居中"), QStringLiteral("右")},
         {}},
        {QStringLiteral("valign"),
         QStringLiteral("垂直对齐"),
         PropertyKind::Choice,
         [](const ReportObject& o) { return QVariant(int(o.vAlign)); },
         [](ReportObject& o, const QVariant& v) { o.vAlign = VAlign(v.toInt()); },
         isText,
         {QStringLiteral("上"), QStringLiteral("居中"), QStringLiteral("下")},
         {}},
        flag("wordWrap", QStringLiteral("自动换行"), &ReportObject::wordWrap, memo),
        flag("stretch", QStringLiteral("自动伸展"), &ReportObject::stretch, memo),
        flag("autoHeight", QStringLiteral("自动高度"), &ReportObject::autoHeight, memo),
        flag("shrinkToFit", QStringLiteral("缩小字体填充"), &ReportObject::shrinkToFit, memo),
        flag("clip", QStringLiteral("裁切超出部分"), &ReportObject::clip, memo),
        {QStringLiteral("rotation"),
         QStringLiteral("旋转"),
         PropertyKind::Choice,
         [](const ReportObject& o) {
             // std::find gives index 4 for an angle not in kRotations, and % 4 turns that into 0,
             // so a rotation of 45 shows as 0°; 270 shows as index 3.
             return QVariant(std::max(
                 0, int(std::find(std::begin(kRotations), std::end(kRotations), o.rotation) - std::begin(kRotations)) %
                        4));
         },
         [](ReportObject& o, const QVariant& v) { o.rotation = kRotations[std::clamp(v.toInt(), 0, 3)]; },
         isText,
         {QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("270°")},
         {}},
        {QStringLiteral("lineSpacing"),
         QStringLiteral("行距(倍)"),
         PropertyKind::Number,
         [](const ReportObject& o) { return QVariant(o.lineSpacing); },
         [](ReportObject& o, const QVariant& v) { o.lineSpacing = std::max(0.1, v.toDouble()); },
         isText,
         {},
         {}},
        colour("textColor", QStringLiteral("文字颜色"), &ReportObject::textColor, memo),
        colour("backColor", QStringLiteral("背景颜色"), &ReportObject::backColor, memo),
        {QStringLiteral("formatKind"),
         QStringLiteral("显示格式"),
         PropertyKind::Choice,
         [](const ReportObject& o) { return QVariant(int(o.format.kind)); },
         [](ReportObject& o, const QVariant& v) { o.format.kind = DisplayFormat::Kind(v.toInt()); },
         isText,
         {QStringLiteral("原样"), QStringLiteral("数字"), QStringLiteral("日期时间"), QStringLiteral("货币")},
         {}},
        {QStringLiteral("formatPattern"),
         QStringLiteral("格式串"),
         PropertyKind::Text,
         [](const ReportObject& o) { return QVariant(o.format.pattern); },
         [](ReportObject& o, const QVariant& v) { o.format.pattern = v.toString(); },
         isText,
         {},
         {}},
        choice("totalsReset", QStringLiteral("合计范围"), &ReportObject::totalsReset,
               {QStringLiteral("按所在栏"), QStringLiteral("分组"), QStringLiteral("页"), QStringLiteral("整个报表")},
               memo),
        flag("shiftWithStretch", QStringLiteral("随上方伸展下移"), &ReportObject::shiftWithStretch),
        frameSide("frameLeft", QStringLiteral("左框线"), &FrameStyle::left),
        frameSide("frameTop", QStringLiteral("上框线"), &FrameStyle::top),
        frameSide("frameRight", QStringLiteral("右框线"), &FrameStyle::right),
        frameSide("frameBottom", QStringLiteral("下框线"), &FrameStyle::bottom),
        {QStringLiteral("frameWidth"),
         QStringLiteral("框线宽度"),
         PropertyKind::Number,
         [](const ReportObject& o) { return QVariant(o.frame.widthMm); },
         [](ReportObject& o, const QVariant& v) { o.frame.widthMm = v.toDouble(); },
         isText,
         {},
         QStringLiteral(" mm")},
        {QStringLiteral("frameStyle"),
         QStringLiteral("框线样式"),
         PropertyKind::Choice,
         [](const ReportObject& o) { return QVariant(int(o.frame.style)); },
         [](ReportObject& o, const QVariant& v) { o.frame.style = LineStyle(v.toInt()); },
         isText,
         kLineStyles,
         {}},
        {QStringLiteral("frameColor"),
         QStringLiteral("框线颜色"),
         PropertyKind::Colour,
         [](const ReportObject& o) { return QVariant(o.frame.color.name()); },
         [](ReportObject& o, const QVariant& v) {
             // Empty text stores black rather than no colour, and the getter always gives a name,
             // so the frame colour cannot be cleared here.
             o.frame.color = v.toString().isEmpty() ? QColor(Qt::black) : QColor(v.toString());
         },
         isText,
         {},
         {}},
        sideWidth("frameLeftWidth", QStringLiteral("左框线宽度(-1 同框线)"), FrameLeft, isText),
        sideWidth("frameTopWidth", QStringLiteral("上框线宽度(-1 同框线)"), FrameTop, isText),
        sideWidth("frameRightWidth", QStringLiteral("右框线宽度(-1 同框线)"), FrameRight, isText),
        sideWidth("frameBottomWidth", QStringLiteral("下框线宽度(-1 同框线)"), FrameBottom, isText),
        sideStyle("frameLeftStyle", QStringLiteral("左框线样式"), FrameLeft, isText),
        sideStyle("frameTopStyle", QStringLiteral("上框线样式"), FrameTop, isText),
        sideStyle("frameRightStyle", QStringLiteral("右框线样式"), FrameRight, isText),
        sideStyle("frameBottomStyle", QStringLiteral("下框线样式"), FrameBottom, isText),
        {QStringLiteral("lineWidth"),
         QStringLiteral("线宽"),
         PropertyKind::Number,
         [](const ReportObject& o) { return QVariant(o.lineWidthMm); },
         [](ReportObject& o, const QVariant& v) { o.lineWidthMm = v.toDouble(); },
         isShape,
         {},
         QStringLiteral(" mm")},
        {QStringLiteral("fill"),
         QStringLiteral("填充颜色"),
         PropertyKind::Colour,
         [](const ReportObject& o) { return QVariant(o.fill.isValid() ? o.fill.name() : QString()); },
         [](ReportObject& o, const QVariant& v) { o.fill = v.toString().isEmpty() ? QColor() : QColor(v.toString()); },
         [](const ReportObject& o) { return o.kind == ObjectKind::Rectangle; },
         {},
         {}},
        text("source", QStringLiteral("图片来源"), &ReportObject::source,
             std::function<bool(const ReportObject&)>(isPicture)),
        flag("keepAspect", QStringLiteral("保持比例"), &ReportObject::keepAspect,
             std::function<bool(const ReportObject&)>(isPicture)),
        {QStringLiteral("pictureData"),
         QStringLiteral("内嵌图片"),
         PropertyKind::Text,
         [](const ReportObject& o) { return QVariant(QString::fromLatin1(o.pictureData.toBase64())); },
         [](ReportObject& o, const QVariant& v) { o.pictureData = QByteArray::fromBase64(v.toString().toLatin1()); },
         isPicture,
         {},
         {}},
        {QStringLiteral("barcodeType"),
         QStringLiteral("条码类型"),
         PropertyKind::Choice,
         [](const ReportObject& o) { return QVariant(std::max(0, int(barcodeTypeNames().indexOf(o.barcodeType)))); },
         [](ReportObject& o, const QVariant& v) {
             // An index outside the list stores the first type.
             o.barcodeType = barcodeTypeNames().value(v.toInt(), barcodeTypeNames().first());
         },
         isBarcode,
         barcodeTypeNames(),
         {}},
        flag("showText", QStringLiteral("显示文字"), &ReportObject::showText, barcode),
        choice("textLayout", QStringLiteral("文字排列"), &ReportObject::textLayout,
               {QStringLiteral("标准"), QStringLiteral("居中一行")}, barcode),
        flag("quietZones", QStringLiteral("静区"), &ReportObject::quietZones, barcode),
    };
    return rows;
}

// The band-kind captions follow DesignNames::bandKinds(); the getter shows bandRank while the
// setter indexes bandKinds, so the row relies on a kind's rank being its position in that list,
// and at() throws on an index outside it.
std::vector<BandRow> makeBandRows()
{
    QStringList kinds;
    for (BandKind kind : DesignNames::bandKinds())
        kinds << DesignNames::bandCaption(kind);
    // Only master and detail data bands walk a data set, so only they get the data set, column and
    // skip-cell rows.
    const std::function<bool(const Band&)> walks = [](const Band& b) {
        return b.kind == BandKind::MasterData || b.kind == BandKind::DetailData;
    };
    // First-page and last-page flags apply to page and column headers and footers only.
    const std::function<bool(const Band&)> pageBand = [](const Band& b) {
        return b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter || b.kind == BandKind::ColumnHeader ||
               b.kind == BandKind::ColumnFooter;
    };
    const std::function<bool(const Band&)> groupHeader = [](const Band& b) { return b.kind == BandKind::GroupHeader; };
    const std::function<bool(const Band&)> detail = [](const Band& b) { return b.kind == BandKind::DetailData; };
    std::vector<BandRow> rows = {
        text("bandName", QStringLiteral("名称"), &Band::name),
        {QStringLiteral("bandKind"),
         QStringLiteral("类型"),
         PropertyKind::Choice,
         [](const Band& b) { return QVariant(DesignNames::bandRank(b.kind)); },
         [](Band& b, const QVariant& v) { b.kind = DesignNames::bandKinds().at(size_t(v.toInt())); },
         {},
         kinds,
         {}},
        millimetres("bandHeight", QStringLiteral("高度"), &Band::height),
        {QStringLiteral("dataSet"),
         QStringLiteral("数据集"),
         PropertyKind::DataSet,
         [](const Band& b) { return QVariant(b.dataSet); },
         [](Band& b, const QVariant& v) { b.dataSet = v.toString(); },
         walks,
         {},
         {}},
        flag("bandStretch", QStringLiteral("自动伸展"), &Band::stretch),
        text("bandVisibleIf", QStringLiteral("显示条件"), &Band::visibleIf),
        flag("printOnFirstPage", QStringLiteral("首页打印"), &Band::printOnFirstPage, pageBand),
        flag("printOnLastPage", QStringLiteral("末页打印"), &Band::printOnLastPage, pageBand),
        flag("startNewPage", QStringLiteral("新起一页"), &Band::startNewPage),
        text("condition", QStringLiteral("分组条件"), &Band::condition, groupHeader),
        flag("keepTogether", QStringLiteral("整组同页"), &Band::keepTogether, groupHeader),
        text("child", QStringLiteral("子带"), &Band::child),
        text("keyField", QStringLiteral("明细关联字段"), &Band::keyField, detail),
        text("masterKeyField", QStringLiteral("主数据关联字段"), &Band::masterKeyField, detail),
    };
    // The band's column rows come after the others, shown only on data bands.
    for (BandRow& row : columnRows("band", &Band::columns, walks))
        rows.push_back(std::move(row));
    rows.push_back(whole("skipCells", QStringLiteral("跳过格数"), &Band::skipCells, walks));
    return rows;
}

// Paper the shops use; choosing one sets the size and whether it is a roll.
const struct {
    const char* caption;
    double width, height;
    bool roll;
} kPapers[] = {{"A4", 210, 297, false},
               {"A5", 148, 210, false},
               {"B5", 176, 250, false},
               {"58 mm 卷纸", 58, 0, true},
               {"80 mm 卷纸", 80, 0, true}};

// The last caption, "custom", sits one past the papers, at index std::size(kPapers).
PageRow paperRow()
{
    QStringList captions;
    for (const auto& paper : kPapers)
        captions << QString::fromUtf8(paper.caption);
    captions << QStringLiteral("自定义");
    const int custom = int(std::size(kPapers));
    return {QStringLiteral("paper"),
            QStringLiteral("纸张"),
            PropertyKind::Choice,
            [custom](const PageSetup& p) {
                // A page matches a paper only with equal width, height and roll flag: 210×297 on
                // sheets shows A4, while 210×290 or a 210×297 roll shows custom.
                for (int i = 0; i < custom; ++i)
                    if (kPapers[i].width == p.width && kPapers[i].height == p.height && kPapers[i].roll == p.continuous)
                        return QVariant(i);
                return QVariant(custom);
            },
            [custom](PageSetup& p, const QVariant& v) {
                const int i = v.toInt();
                // Choosing custom, or an index out of range, leaves the page as it is; the width
                // and height rows then say the size.
                if (i < 0 || i >= custom)
                    return;  // custom: the sizes below say it
                p.width = kPapers[i].width;
                p.height = kPapers[i].height;
                p.continuous = kPapers[i].roll;
            },
            {},
            captions,
            {}};
}

// No page row has a predicate; the page's column rows are appended under the "page" prefix.
std::vector<PageRow> makePageRows()
{
    std::vector<PageRow> rows = {
        paperRow(),
        millimetres("pageWidth", QStringLiteral("纸张宽度"), &PageSetup::width),
        millimetres("pageHeight", QStringLiteral("纸张高度"), &PageSetup::height),
        {QStringLiteral("orientation"),
         QStringLiteral("方向"),
         PropertyKind::Choice,
         [](const PageSetup& p) { return QVariant(p.landscape ? 1 : 0); },
         [](PageSetup& p, const QVariant& v) { p.landscape = v.toInt() == 1; },
         {},
         {QStringLiteral("纵向"), QStringLiteral("横向")},
         {}},
        millimetres("marginLeft", QStringLiteral("左边距"), &PageSetup::marginLeft),
        millimetres("marginTop", QStringLiteral("上边距"), &PageSetup::marginTop),
        millimetres("marginRight", QStringLiteral("右边距"), &PageSetup::marginRight),
        millimetres("marginBottom", QStringLiteral("下边距"), &PageSetup::marginBottom),
        flag("continuous", QStringLiteral("连续纸"), &PageSetup::continuous),
    };
    for (PageRow& row : columnRows("page", &PageSetup::columns))
        rows.push_back(std::move(row));
    return rows;
}

}  // namespace

// The function-local static is built once on first call and lives until exit, so the references
// returned here stay valid.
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
