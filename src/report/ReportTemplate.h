#pragma once
// The in-memory form of a report template: a page, its bands and their objects.
// Geometry is in millimetres; objects are placed relative to their band's
// top-left corner, and bands span the printable width of the page (or of one
// column when the page or band is laid out in columns).
//
// Every member has a default that prints as templates did before it existed,
// so a file that does not mention a member keeps its look.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <array>
#include <vector>

namespace report {

struct FontStyle {
    QString family = QStringLiteral("WenQuanYi Micro Hei");
    double sizePt = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class LineStyle { Solid, Dash, Dot, DashDot, Double };

enum FrameSide { FrameLeft = 0, FrameTop = 1, FrameRight = 2, FrameBottom = 3 };

struct FrameStyle {
    bool left = false, top = false, right = false, bottom = false;
    double widthMm = 0.2;
    LineStyle style = LineStyle::Solid;
    QColor color = Qt::black;
    // Per side (indexed by FrameSide): a width below 0 follows widthMm, a
    // style of -1 follows style.
    std::array<double, 4> sideWidthMm{{-1, -1, -1, -1}};
    std::array<int, 4> sideStyle{{-1, -1, -1, -1}};

    bool any() const { return left || top || right || bottom; }
    bool has(FrameSide side) const
    {
        return side == FrameLeft ? left : side == FrameTop ? top : side == FrameRight ? right : bottom;
    }
    double widthOf(FrameSide side) const { return sideWidthMm[side] >= 0 ? sideWidthMm[side] : widthMm; }
    LineStyle styleOf(FrameSide side) const { return sideStyle[side] >= 0 ? LineStyle(sideStyle[side]) : style; }
};

enum class ObjectKind { Memo, Line, Rectangle, Picture, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// How a memo prints the value of each "[...]" in its text.
struct DisplayFormat {
    enum Kind { None, Number, DateTime, Currency } kind = None;
    // Number and currency: a FormatFloat pattern ("#,##0.00"); date: a
    // FormatDateTime pattern ("yyyy-mm-dd hh:nn"). Empty: the kind's usual one.
    QString pattern;
};

// Which rows Sum, Count, Avg, Min and Max over a band add up in this object.
enum class TotalsReset {
    ByPlace,  // a group footer or header: its group; page bands: the page; others: the report so far
    Group,    // the innermost group open around the object
    Page,
    Report,
};

// Where a bar code prints its human-readable text.
enum class BarcodeTextLayout {
    Standard,  // the symbology's own layout (EAN/UPC digits split under the guards)
    Centered,  // one line centred under the bars, in the object's font
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;  // mm
    // Expression (without brackets); when it is false the object is left out.
    QString visibleIf;
    // Moves down by as much as a stretched memo above it (overlapping it
    // across) grows.
    bool shiftWithStretch = true;

    // Memo and bar code: the text, with "[...]" expressions.
    QString text;
    FontStyle font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool stretch = false;      // grows to its text (never shrinks)
    bool autoHeight = false;   // exactly as high as its text (grows and shrinks)
    bool shrinkToFit = false;  // the font gets smaller until the text fits the box
    bool clip = false;         // text outside the box is cut off
    int rotation = 0;          // 0, 90, 180 or 270 degrees, counter-clockwise
    double lineSpacing = 1;    // times the font's line height
    QColor textColor = Qt::black;
    QColor backColor;  // invalid: transparent
    FrameStyle frame;
    DisplayFormat format;
    TotalsReset totalsReset = TotalsReset::ByPlace;

    // Line and rectangle.
    double lineWidthMm = 0.2;
    QColor fill;  // invalid: no fill

    // Picture: a file path, a data: URL, base64 image bytes or an expression
    // giving one of those, such as "[goods.photo]" or "[CreateQRCode(_order_no)]".
    QString source;
    // A picture kept in the template itself (PNG or JPEG bytes), used when
    // the source is empty.
    QByteArray pictureData;
    bool keepAspect = true;

    // Bar code: code128, ean13, ean8, upca, upce, code39, code93, itf14,
    // codabar, gs1-128 (application identifiers in parentheses:
    // "(01)09501101530003"), datamatrix, pdf417 or qr.
    QString barcodeType = QStringLiteral("code128");
    bool showText = true;
    BarcodeTextLayout textLayout = BarcodeTextLayout::Standard;
    bool quietZones = true;  // the blank margins scanners need, inside the box
};

enum class BandKind {
    ReportTitle,
    PageHeader,
    MasterData,
    DetailData,
    MasterFooter,
    PageFooter,
    ReportSummary,
    ColumnHeader,  // at the top of every page column, under the page header
    ColumnFooter,  // at the bottom of every page column, over the page footer
    GroupHeader,   // before the data band that follows it, each time its condition changes
    GroupFooter,   // after the data band, closing the group header of the same depth
    Child,         // printed only right after the band that names it as its child
};

// How the rows of a band in columns fill the cells.
enum class ColumnOrder { AcrossThenDown, DownThenAcross };

struct ColumnLayout {
    int count = 1;
    double gapMm = 0;
    double widthMm = 0;  // 0: the width shared out evenly
    ColumnOrder order = ColumnOrder::AcrossThenDown;
    bool used() const { return count > 1; }
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10;  // mm
    QString dataSet;     // alias walked by a data band
    bool stretch = false;
    // Expression (without brackets); when it is false the band is left out.
    QString visibleIf;
    std::vector<ReportObject> objects;

    // Page header and footer (and column header/footer): print on the first
    // and on the last page.
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    // Starts a new page before printing (group headers: before each group).
    bool startNewPage = false;
    // Group header: the expression whose value, when it changes, starts a new group.
    QString condition;
    // Group header: the group moves to a new page when it does not fit the
    // rest of this one but fits an empty page.
    bool keepTogether = false;
    // Name of the Child band printed right after this one, on the same page.
    QString child;
    // Detail data: only the rows whose keyField equals the master row's
    // masterKeyField (both empty: every row).
    QString keyField;
    QString masterKeyField;
    // Data bands: rows laid out in columns ("labels 3-up"), starting after
    // skipCells empty cells (the labels already used on a sheet).
    ColumnLayout columns;
    int skipCells = 0;
};

struct PageSetup {
    double width = 210, height = 297;  // mm, portrait sizes
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    bool landscape = false;
    // Receipt paper: one page whose length follows its content.
    bool continuous = false;
    // The body of the page in columns; the report title, page header and
    // footer span the page. Down then across unless asked: pages printed in
    // columns before the order was honoured filled that way.
    ColumnLayout columns{1, 0, 0, ColumnOrder::DownThenAcross};

    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    double contentWidth() const { return pageWidth() - marginLeft - marginRight; }
};

struct ReportTemplate {
    PageSetup page;
    std::vector<Band> bands;

    ReportObject* findObject(const QString& name);
    const Band* findBand(BandKind kind) const;
    const Band* findBandNamed(const QString& name) const;
};

QString bandKindName(BandKind kind);
QString objectKindName(ObjectKind kind);

// Width of one column of a layout inside `available` millimetres.
double columnWidth(const ColumnLayout& columns, double available);

}  // namespace report
