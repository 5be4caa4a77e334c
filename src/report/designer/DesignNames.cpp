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
    default: return objectKindName(kind);
    }
}

const std::vector<BandKind>& DesignNames::bandKinds()
{
    static const std::vector<BandKind> kinds = {BandKind::ReportTitle,  BandKind::PageHeader,    BandKind::MasterData,
                                                BandKind::DetailData,   BandKind::MasterFooter,  BandKind::ReportSummary,
                                                BandKind::PageFooter};
    return kinds;
}

const std::vector<ObjectKind>& DesignNames::objectKinds()
{
    static const std::vector<ObjectKind> kinds = {ObjectKind::Memo, ObjectKind::Line, ObjectKind::Rectangle,
                                                  ObjectKind::Picture, ObjectKind::Barcode};
    return kinds;
}

int DesignNames::bandRank(BandKind kind)
{
    const auto& kinds = bandKinds();
    return int(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
}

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
