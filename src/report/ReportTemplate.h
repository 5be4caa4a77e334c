#pragma once
// The in-memory form of a report template: a page, its bands and their objects.
// Geometry is in millimetres; objects are placed relative to their band's
// top-left corner, and bands span the printable width of the page.

#include <QColor>
#include <QString>
#include <vector>

namespace report {

struct FontStyle {
    QString family = QStringLiteral("WenQuanYi Micro Hei");
    double sizePt = 9;
    bool bold = false;
    bool italic = false;
};

struct FrameStyle {
    bool left = false, top = false, right = false, bottom = false;
    double widthMm = 0.2;
    bool any() const { return left || top || right || bottom; }
};

enum class ObjectKind { Memo, Line, Rectangle, Picture, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;  // mm
    // Expression (without brackets); when it is false the object is left out.
    QString visibleIf;

    // Memo and bar code: the text, with "[...]" expressions.
    QString text;
    FontStyle font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false;
    FrameStyle frame;

    // Line and rectangle.
    double lineWidthMm = 0.2;
    QColor fill;  // invalid: no fill

    // Picture: a file path or an expression such as "[CreateQRCode(_order_no)]".
    QString source;
    bool keepAspect = true;

    // Bar code: "code128", "ean13" or "qr".
    QString barcodeType = QStringLiteral("code128");
    bool showText = true;
};

enum class BandKind { ReportTitle, PageHeader, MasterData, DetailData, MasterFooter, PageFooter, ReportSummary };

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10;  // mm
    QString dataSet;     // alias walked by a data band
    bool stretch = false;
    // Expression (without brackets); when it is false the band is left out.
    QString visibleIf;
    std::vector<ReportObject> objects;
};

struct PageSetup {
    double width = 210, height = 297;  // mm, portrait sizes
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    bool landscape = false;
    // Receipt paper: one page whose length follows its content.
    bool continuous = false;

    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    double contentWidth() const { return pageWidth() - marginLeft - marginRight; }
};

struct ReportTemplate {
    PageSetup page;
    std::vector<Band> bands;

    ReportObject* findObject(const QString& name);
    const Band* findBand(BandKind kind) const;
};

QString bandKindName(BandKind kind);
QString objectKindName(ObjectKind kind);

}  // namespace report
