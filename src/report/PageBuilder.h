#pragma once
// Builds the pages of a report: walks the data bands through their data sets,
// opens and closes groups, places bands (laid out by ObjectLayout) in
// columns, breaks pages and, on continuous receipt paper, makes one page as
// long as its content.

#include "report/ExpressionEvaluator.h"
#include "report/ObjectLayout.h"
#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

#include <QHash>
#include <functional>

namespace report {

class PageBuilder {
public:
    // Relative picture paths are read from templateFolder.
    PageBuilder(const ReportTemplate& report, ExpressionEnvironment environment, QString templateFolder);

    // Throws ReportError when an expression fails. A bar code whose value its
    // symbology cannot hold prints as a crossed box instead.
    PreparedReport build();

private:
    // A data band with the group bands around it and the detail bands under it.
    struct DataBlock {
        size_t master = 0;
        std::vector<size_t> groupHeaders;  // outermost first
        std::vector<size_t> groupFooters;  // paired with groupHeaders by depth; npos: none
        std::vector<size_t> details;
    };
    // Where the body's bands go: one column of the page, or of a band laid
    // out down then across.
    struct ColumnFlow {
        ColumnLayout layout;
        double left = 0;   // mm from the left margin
        double width = 0;  // of one column
        int column = 0;
        double top = 0;     // where the columns start on this page
        double lowest = 0;  // lowest bottom any column reached
        bool isPage = true;

        double columnLeft() const { return left + column * (width + layout.gapMm); }
    };
    // Bands across then down: the row of cells being filled, by the rows of
    // a band in columns or, on a page filled across, by every body band.
    struct CellRow {
        int cell = 0;
        double top = 0;
        double height = 0;
        bool open = false;
        bool page = false;  // the cells are the page's columns
    };
    // An open group: the rows it spans, and the rows each band of its data
    // block will print in it, found when a header's totals first ask.
    struct GroupSpan {
        const DataBlock* block = nullptr;
        ReportDataSet* dataSet = nullptr;
        int first = 0, last = 0;
        bool known = false;
        QHash<QString, BandRows> rows;
    };
    // Each row's value of each group condition, outermost group first.
    using GroupKeys = std::vector<std::vector<QString>>;
    using DetailRowVisitor = std::function<void(const Band& detail, ReportDataSet* dataSet, int row)>;
    // Where the rows of an aggregate come from.
    enum class Scope { Report, Page, Group };

    PreparedReport buildPass(int pageCount, bool* needsPageCount);
    void analyseBands();
    void startPage();
    void finishPage();
    void newPage();
    void printPageBand(BandKind kind);
    double stackBands(BandKind kind, double left, double top);
    void printColumnHeader();
    void printColumnFooter();
    double printColumnBands(BandKind kind, double top);
    void placeOnPage(std::vector<PreparedItem>& items, double left, double top);
    bool fits(double height) const;
    // Prints a band and its child bands, breaking the column or page first
    // when they do not fit.
    void emitBand(const Band& band);
    void emitCell(const Band& band, const ColumnLayout& columns, bool pageCells);
    bool cellRowFull(const ColumnLayout& columns, bool pageCells) const;
    // Opens a row of cells for the next cell when none has room left, and
    // breaks the column or page when a cell `height` high does not fit;
    // returns whether it broke.
    bool startCell(double height, const ColumnLayout& columns, bool pageCells);
    void closeCellRow();
    void closeBandCells();
    std::vector<double> columnBandLefts() const;
    void advanceColumn();
    void walkDataBand(const DataBlock& block);
    // The outermost group level, from `from` inwards, whose condition differs
    // between rows a and b; the number of levels when none does.
    static size_t firstDifferingLevel(const GroupKeys& keys, int a, int b, size_t from);
    void walkDetails(const DataBlock& block, ReportDataSet* master);
    // Calls onRow for each row each detail band prints under the master's current row.
    void forEachDetailRow(const DataBlock& block, ReportDataSet* master, const DetailRowVisitor& onRow);
    void recordRow(const Band& band, ReportDataSet* ds, int row);
    GroupKeys groupKeys(const DataBlock& block, ReportDataSet* ds);
    void openGroup(const DataBlock& block, size_t level, ReportDataSet* ds, int row, const GroupKeys& keys);
    void skipCells(const Band& band, bool across);
    void closeGroup(const DataBlock& block, size_t level);
    double measureGroup(const DataBlock& block, size_t level, ReportDataSet* ds, int row, int lastRow,
                        const GroupKeys& keys);
    double stackedHeight(const std::vector<double>& heights) const;
    QHash<QString, BandRows> rowsOfGroup(const GroupSpan& span);
    void standOn(ReportDataSet* ds, int row);
    double layoutChain(const Band& band, std::vector<PreparedItem>& items);
    void chooseTotalsScope(const Band& place, const ReportObject& object);
    bool bandRows(const QString& name, BandRows& rows);
    double bottomLimit() const;
    double pageBandHeight(BandKind kind) const;
    double chainHeight(const Band& band) const;
    bool pageBandPrints(const Band& band) const;
    bool shown(const QString& visibleIf);
    int groupLevelOf(const Band& band) const;

    const ReportTemplate& report_;
    ExpressionEnvironment environment_;
    QString templateFolder_;
    std::unique_ptr<ExpressionEvaluator> evaluator_;
    std::unique_ptr<ObjectLayout> objects_;  // uses evaluator_: made with it for each pass
    std::vector<DataBlock> blocks_;
    QHash<ReportDataSet*, int> rows_;
    PreparedReport result_;
    int knownPages_ = 0;  // 0 until a first pass has counted them
    double y_ = 0;
    bool pageHasBody_ = false;
    ColumnFlow flow_;
    ColumnFlow outerFlow_;  // the page's flow while a band's own columns are filled
    bool bandFlowActive_ = false;
    bool finishingLast_ = false;
    bool pageAcross_ = false;  // the page's columns fill across then down
    CellRow cells_;

    // Rows each data band has printed, and where the current page and each
    // open group started among them.
    QHash<QString, BandRows> printed_;
    QHash<QString, int> pageMarks_;
    std::vector<QHash<QString, int>> groupMarks_;
    std::vector<GroupSpan> groupSpans_;  // paired with groupMarks_
    // The band a row is being printed for, so a page break leaves that row to
    // the next page's totals.
    const Band* pendingRowBand_ = nullptr;
    // Aggregates of the object being laid out.
    Scope scope_ = Scope::Report;
    int scopeLevel_ = -1;
    // A group header's totals: over the rows its group is about to print.
    bool lookAhead_ = false;
};

}  // namespace report
