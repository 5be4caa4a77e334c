/*
 * Maps band and object kinds to the designer's captions and to prefixes for new object names, and
 * fixes the order bands take. bandKinds is the one ordered list, and bandRank only looks a kind up
 * in it, so a band's place depends on nothing but its index there. Kinds the switches do not list
 * fall back to the engine's kind name for captions and to "Object" for prefixes.
 */
#include "DesignNames.h"

#include <algorithm>

namespace report {

QString DesignNames::bandCaption(BandKind kind)
{
    switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("报表标题");
    case BandKind::PageHeader: return QStringLiteral("页眉");
    case BandKind::MasterData: return QStringLiteral("主数据");
    case BandKind::DetailData: return QStringLiteral("明细数据");
    case BandKind::MasterFooter: return QStringLiteral("主数据脚");
    case BandKind::PageFooter: return QStringLiteral("页脚");
    case BandKind::ReportSummary: return QStringLiteral("报表合计");
    case BandKind::ColumnHeader: return QStringLiteral("栏头");
    case BandKind::ColumnFooter: return QStringLiteral("栏脚");
    case BandKind::GroupHeader: return QStringLiteral("分组头");
    case BandKind::GroupFooter: return QStringLiteral("分组脚");
    case BandKind::Child: return QStringLiteral("子带");
    default: return bandKindName(kind);  // a kind the engine gained: its file name until it has a caption
    }
}

QString DesignNames::objectCaption(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("文本");
    case ObjectKind::Line: return QStringLiteral("直线");
    case ObjectKind::Rectangle: return QStringLiteral("矩形");
    case ObjectKind::Picture: return QStringLiteral("图片");
    case ObjectKind::Barcode: return QStringLiteral("条码");
    // Same fallback as for bands: a kind without a case shows the engine's own name for it.
    default: return objectKindName(kind);
    }
}

// A function-local static is built once on the first call, so the returned reference stays valid
// for the rest of the program.
const std::vector<BandKind>& DesignNames::bandKinds()
{
    // The order a new band is placed in among the others: groups wrap their data band.
    static const std::vector<BandKind> kinds = {BandKind::ReportTitle,   BandKind::PageHeader,   BandKind::ColumnHeader,
                                                BandKind::GroupHeader,   BandKind::MasterData,   BandKind::DetailData,
                                                BandKind::Child,         BandKind::GroupFooter,  BandKind::MasterFooter,
                                                BandKind::ReportSummary, BandKind::ColumnFooter, BandKind::PageFooter};
    return kinds;
}

const std::vector<ObjectKind>& DesignNames::objectKinds()
{
    static const std::vector<ObjectKind> kinds = {ObjectKind::Memo, ObjectKind::Line, ObjectKind::Rectangle,
                                                  ObjectKind::Picture, ObjectKind::Barcode};
    return kinds;
}

// Linear search in bandKinds. MasterData gives 4, so a new master band goes after title, page
// header, column header and group header bands. A kind missing from the list gives kinds.size(),
// which is 12, and so lands after every listed kind.
int DesignNames::bandRank(BandKind kind)
{
    const auto& kinds = bandKinds();
    return int(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
}

// Prefixes do not always match captions or kind names: rectangles take "Shape", and any unlisted
// kind takes "Object".
QString DesignNames::objectPrefix(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("Memo");
    case ObjectKind::Line: return QStringLiteral("Line");
    case ObjectKind::Rectangle: return QStringLiteral("Shape");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::Barcode: return QStringLiteral("Barcode");
    default: return QStringLiteral("Object");
    }
}

}  // namespace report
