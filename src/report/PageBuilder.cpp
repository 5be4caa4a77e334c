#include "report/PageBuilder.h"

#include "report/ExpressionArithmetic.h"
#include "report/ReportDataSet.h"

#include <algorithm>
#include <limits>

namespace report {

namespace {

constexpr size_t kNoBand = std::numeric_limits<size_t>::max();
// Child bands naming each other in a ring stop after this many.
constexpr int kMaxChildChain = 16;
constexpr double kEpsilonMm = 0.01;

bool isPageBand(BandKind kind)
{
    return kind == BandKind::PageHeader || kind == BandKind::PageFooter || kind == BandKind::ColumnHeader ||
           kind == BandKind::ColumnFooter;
}

QHash<QString, int> markOf(const QHash<QString, BandRows>& printed)
{
    QHash<QString, int> marks;
    for (auto it = printed.cbegin(); it != printed.cend(); ++it)
        marks.insert(it.key(), int(it.value().rows.size()));
    return marks;
}

// Adds the items of a band laid out from its own top `top` millimetres down.
void appendBelow(std::vector<PreparedItem>& items, std::vector<PreparedItem>& band, double top)
{
    for (PreparedItem& item : band) {
        item.translate(0, top);
        items.push_back(std::move(item));
    }
}

QString fieldText(ReportDataSet* ds, const QString& field)
{
    QVariant value = QString();
    ds->fieldValue(field, value);
    return value.toString();
}

}  // namespace

PageBuilder::PageBuilder(const ReportTemplate& report, ExpressionEnvironment environment, QString templateFolder)
    : report_(report), environment_(std::move(environment)), templateFolder_(std::move(templateFolder))
{
    analyseBands();
}

// A data band owns the group headers right above it and the group footers
// after its detail bands; the innermost footer closes the innermost header.
void PageBuilder::analyseBands()
{
    const std::vector<Band>& bands = report_.bands;
    for (size_t i = 0; i < bands.size(); ++i) {
        if (bands[i].kind != BandKind::MasterData)
            continue;
        DataBlock block;
        block.master = i;
        for (size_t j = i; j > 0 && bands[j - 1].kind == BandKind::GroupHeader; --j)
            block.groupHeaders.insert(block.groupHeaders.begin(), j - 1);
        size_t k = i + 1;
        for (; k < bands.size() && (bands[k].kind == BandKind::DetailData || bands[k].kind == BandKind::Child); ++k)
            if (bands[k].kind == BandKind::DetailData)
                block.details.push_back(k);
        std::vector<size_t> footers;
        for (; k < bands.size() && (bands[k].kind == BandKind::GroupFooter || bands[k].kind == BandKind::Child); ++k)
            if (bands[k].kind == BandKind::GroupFooter)
                footers.push_back(k);
        block.groupFooters.assign(block.groupHeaders.size(), kNoBand);
        for (size_t f = 0; f < footers.size() && f < block.groupHeaders.size(); ++f)
            block.groupFooters[block.groupHeaders.size() - 1 - f] = footers[f];
        blocks_.push_back(block);
    }
}

PreparedReport PageBuilder::build()
{
    knownPages_ = 0;
    bool needsPageCount = false;
    PreparedReport first = buildPass(0, &needsPageCount);
    if (!needsPageCount)
        return first;
    // The page count is known only now: build again so "Pages" prints it and
    // bands kept off the last page know which one that is.
    knownPages_ = int(first.pages.size());
    return buildPass(knownPages_, &needsPageCount);
}

PreparedReport PageBuilder::buildPass(int pageCount, bool* needsPageCount)
{
    ExpressionEnvironment env = environment_;
    env.pages = pageCount;
    env.page = 0;
    env.rowOf = [this](ReportDataSet* ds) { return rows_.value(ds, -1); };
    env.bandRows = [this](const QString& name, BandRows& rows) { return bandRows(name, rows); };
    evaluator_ = std::make_unique<ExpressionEvaluator>(env);
    auto chooseScope = [this](const Band& place, const ReportObject& o) { chooseTotalsScope(place, o); };
    objects_ = std::make_unique<ObjectLayout>(*evaluator_, templateFolder_, chooseScope);
    rows_.clear();
    printed_.clear();
    pageMarks_.clear();
    groupMarks_.clear();
    groupSpans_.clear();
    pendingRowBand_ = nullptr;
    result_ = PreparedReport();
    // A page filled across lays its body bands out as cells of one flow the
    // width of the page; down then across, each page column is a flow.
    const ColumnLayout& pageColumns = report_.page.columns;
    pageAcross_ = pageColumns.used() && pageColumns.order == ColumnOrder::AcrossThenDown;
    flow_ = ColumnFlow();
    flow_.layout = pageAcross_ ? ColumnLayout() : pageColumns;
    flow_.width = pageAcross_ ? report_.page.contentWidth() : columnWidth(pageColumns, report_.page.contentWidth());
    cells_ = CellRow();

    startPage();
    size_t block = 0;
    for (size_t i = 0; i < report_.bands.size(); ++i) {
        const Band& band = report_.bands[i];
        if (band.kind == BandKind::MasterFooter || band.kind == BandKind::ReportSummary)
            emitBand(band);
        else if (band.kind == BandKind::MasterData)
            walkDataBand(blocks_[block++]);
        // Titles open the first page; page, group, detail and child bands are
        // printed by their page, data band or parent.
    }
    finishingLast_ = true;
    finishPage();
    finishingLast_ = false;
    bool keptOffLast = false;
    for (const Band& band : report_.bands)
        keptOffLast = keptOffLast || (isPageBand(band.kind) && !band.printOnLastPage);
    *needsPageCount = evaluator_->usedPageCount() || (keptOffLast && knownPages_ == 0);
    return std::move(result_);
}

bool PageBuilder::pageBandPrints(const Band& band) const
{
    const int page = int(result_.pages.size());
    if (!band.printOnFirstPage && page == 1)
        return false;
    if (!band.printOnLastPage && (finishingLast_ || (knownPages_ > 0 && page == knownPages_)))
        return false;
    return true;
}

double PageBuilder::pageBandHeight(BandKind kind) const
{
    double height = 0;
    for (const Band& band : report_.bands)
        if (band.kind == kind && pageBandPrints(band))
            height += chainHeight(band);
    return height;
}

// The designed height of a band and the child bands printed under it.
double PageBuilder::chainHeight(const Band& band) const
{
    double height = band.height;
    const Band* child = report_.findBandNamed(band.child);
    for (int depth = 0; child && depth < kMaxChildChain; ++depth) {
        height += child->height;
        child = report_.findBandNamed(child->child);
    }
    return height;
}

double PageBuilder::bottomLimit() const
{
    if (report_.page.continuous)
        return std::numeric_limits<double>::max();
    return report_.page.pageHeight() - report_.page.marginBottom - pageBandHeight(BandKind::PageFooter) -
           pageBandHeight(BandKind::ColumnFooter);
}

bool PageBuilder::fits(double height) const { return y_ + height <= bottomLimit() + kEpsilonMm; }

void PageBuilder::startPage()
{
    PreparedPage page;
    page.width = report_.page.pageWidth();
    page.height = report_.page.pageHeight();
    result_.pages.push_back(std::move(page));
    evaluator_->environment().page = int(result_.pages.size());
    y_ = report_.page.marginTop;
    pageHasBody_ = false;
    pageMarks_ = markOf(printed_);
    if (result_.pages.size() == 1)
        for (const Band& band : report_.bands)
            if (band.kind == BandKind::ReportTitle) {
                std::vector<PreparedItem> items;
                const double h = layoutChain(band, items);
                placeOnPage(items, 0, y_);
                y_ += h;
                pageHasBody_ = pageHasBody_ || h > 0;
            }
    printPageBand(BandKind::PageHeader);
    // Page columns start under the page header; each repeats the column header.
    ColumnFlow& pageFlow = bandFlowActive_ ? outerFlow_ : flow_;
    pageFlow.column = 0;
    pageFlow.top = y_;
    printColumnHeader();
    pageFlow.lowest = y_;
    if (bandFlowActive_) {  // a band's own columns start under the column header
        flow_.left = outerFlow_.left;
        flow_.column = 0;
        flow_.top = flow_.lowest = y_;
    }
}

void PageBuilder::printPageBand(BandKind kind) { y_ = stackBands(kind, 0, y_); }

// Prints the bands of a kind that print on this page one under another, from
// `top` down at `left`; returns their bottom.
double PageBuilder::stackBands(BandKind kind, double left, double top)
{
    double y = top;
    for (const Band& band : report_.bands) {
        if (band.kind != kind || !pageBandPrints(band))
            continue;
        std::vector<PreparedItem> items;
        const double h = layoutChain(band, items);
        placeOnPage(items, left, y);
        y += h;
    }
    return y;
}

// Column headers and footers go over and under the page column being filled;
// on a page filled across, every column is filled at once.
std::vector<double> PageBuilder::columnBandLefts() const
{
    const ColumnLayout& columns = report_.page.columns;
    if (pageAcross_) {
        const double width = columnWidth(columns, report_.page.contentWidth());
        std::vector<double> lefts;
        for (int c = 0; c < columns.count; ++c)
            lefts.push_back(c * (width + columns.gapMm));
        return lefts;
    }
    const ColumnFlow& pageFlow = bandFlowActive_ ? outerFlow_ : flow_;
    return {pageFlow.columnLeft()};
}

// Prints the column headers or footers over or under each column they go
// with, from `top` down; returns the lowest bottom they reach.
double PageBuilder::printColumnBands(BandKind kind, double top)
{
    double lowest = top;
    for (double left : columnBandLefts())
        lowest = std::max(lowest, stackBands(kind, left, top));
    return lowest;
}

void PageBuilder::printColumnHeader()
{
    y_ = printColumnBands(BandKind::ColumnHeader, y_);
    flow_.lowest = std::max(flow_.lowest, y_);
}

void PageBuilder::printColumnFooter()
{
    if (report_.page.continuous)
        y_ = printColumnBands(BandKind::ColumnFooter, std::max(y_, flow_.lowest));
    else
        printColumnBands(BandKind::ColumnFooter, bottomLimit());
}

// Band items are laid out from the band's top-left corner; on the page they
// sit inside the left margin, `left` and `top` millimetres in.
void PageBuilder::placeOnPage(std::vector<PreparedItem>& items, double left, double top)
{
    const double dx = report_.page.marginLeft + left;
    for (PreparedItem& item : items) {
        item.translate(dx, top);
        result_.pages.back().items.push_back(std::move(item));
    }
}

void PageBuilder::finishPage()
{
    closeCellRow();
    y_ = std::max(y_, flow_.lowest);
    printColumnFooter();
    PreparedPage& page = result_.pages.back();
    std::vector<PreparedItem> items;
    double footerHeight = 0;
    for (const Band& band : report_.bands) {
        if (band.kind != BandKind::PageFooter || !pageBandPrints(band))
            continue;
        std::vector<PreparedItem> own;
        const double h = layoutChain(band, own);
        appendBelow(items, own, footerHeight);
        footerHeight += h;
    }
    if (report_.page.continuous)
        page.height = y_ + footerHeight + report_.page.marginBottom;
    const double top = report_.page.continuous ? y_ : page.height - report_.page.marginBottom - footerHeight;
    placeOnPage(items, 0, top);
}

void PageBuilder::newPage()
{
    // The row about to be printed belongs to the next page's totals.
    BandRows* pending = pendingRowBand_ ? &printed_[pendingRowBand_->name] : nullptr;
    int row = -1;
    if (pending && !pending->rows.empty()) {
        row = pending->rows.back();
        pending->rows.pop_back();
    }
    finishPage();
    startPage();
    if (row >= 0)
        pending->rows.push_back(row);
}

void PageBuilder::advanceColumn()
{
    if (flow_.column + 1 < flow_.layout.count) {
        if (flow_.isPage)
            printColumnFooter();
        ++flow_.column;
        y_ = flow_.top;
        if (flow_.isPage)
            printColumnHeader();
        return;
    }
    newPage();
}

bool PageBuilder::shown(const QString& visibleIf) { return objects_->shown(visibleIf); }

void PageBuilder::emitBand(const Band& band)
{
    if (!shown(band.visibleIf))
        return;
    closeBandCells();
    if (band.startNewPage && pageHasBody_)
        newPage();
    if (pageAcross_ && !bandFlowActive_) {
        emitCell(band, report_.page.columns, true);
        return;
    }
    std::vector<PreparedItem> items;
    double h = layoutChain(band, items);
    if (pageHasBody_ && !fits(h)) {
        advanceColumn();
        // Laid out again so page numbers and the like are those of the new page.
        items.clear();
        h = layoutChain(band, items);
    }
    placeOnPage(items, flow_.columnLeft(), y_);
    y_ += h;
    flow_.lowest = std::max(flow_.lowest, y_);
    pageHasBody_ = true;
}

// A band laid out across then down (a row of a band in columns, or any body
// band of a page filled across): the next cell of the current row of cells,
// or the first of a new row.
void PageBuilder::emitCell(const Band& band, const ColumnLayout& columns, bool pageCells)
{
    if (!shown(band.visibleIf))
        return;
    const double width = columnWidth(columns, flow_.width);
    std::vector<PreparedItem> items;
    double h = layoutChain(band, items);
    if (startCell(h, columns, pageCells)) {
        // Laid out again so page numbers and the like are those of the new page.
        items.clear();
        h = layoutChain(band, items);
    }
    const double left = flow_.columnLeft() + cells_.cell * (width + columns.gapMm);
    placeOnPage(items, left, cells_.top);
    cells_.height = std::max(cells_.height, h);
    ++cells_.cell;
    pageHasBody_ = true;
}

// A row of other cells, or one with no cell left, ends before the next cell.
bool PageBuilder::cellRowFull(const ColumnLayout& columns, bool pageCells) const
{
    return cells_.open && (cells_.page != pageCells || cells_.cell >= columns.count);
}

bool PageBuilder::startCell(double height, const ColumnLayout& columns, bool pageCells)
{
    if (cellRowFull(columns, pageCells))
        closeCellRow();
    if (!cells_.open)
        cells_ = CellRow{0, y_, 0, true, pageCells};
    if (!pageHasBody_ || cells_.top + height <= bottomLimit() + kEpsilonMm)
        return false;
    cells_.open = false;
    advanceColumn();
    cells_ = CellRow{0, y_, 0, true, pageCells};
    return true;
}

void PageBuilder::closeCellRow()
{
    if (!cells_.open)
        return;
    y_ = cells_.top + cells_.height;
    flow_.lowest = std::max(flow_.lowest, y_);
    cells_.open = false;
}

// Ends a row of a band's own cells; a row of the page's cells goes on.
void PageBuilder::closeBandCells()
{
    if (!cells_.page)
        closeCellRow();
}

// The first labels of a sheet already used: cells left empty in the order
// the rows fill them, the band's own columns first, else the page's.
void PageBuilder::skipCells(const Band& band, bool across)
{
    const bool pageCells = !across && pageAcross_ && !bandFlowActive_;
    const ColumnLayout& columns = pageCells ? report_.page.columns : band.columns;
    for (int i = 0; i < band.skipCells; ++i) {
        if (across || pageCells) {
            startCell(band.height, columns, pageCells);
            cells_.height = std::max(cells_.height, band.height);
            ++cells_.cell;
        } else {
            if (!fits(band.height))
                advanceColumn();
            y_ += band.height;
            flow_.lowest = std::max(flow_.lowest, y_);
        }
        pageHasBody_ = true;
    }
}

void PageBuilder::recordRow(const Band& band, ReportDataSet* ds, int row)
{
    BandRows& rows = printed_[band.name];
    rows.dataSet = ds;
    rows.rows.push_back(row);
}

// The value of each group condition on each row, so a group knows before it
// prints its last row that the next one starts another group.
PageBuilder::GroupKeys PageBuilder::groupKeys(const DataBlock& block, ReportDataSet* ds)
{
    GroupKeys keys;
    int row = 0;
    for (ds->first(); !ds->eof(); ds->next(), ++row) {
        rows_[ds] = row;
        std::vector<QString> values;
        for (size_t header : block.groupHeaders) {
            const QString& condition = report_.bands[header].condition;
            values.push_back(condition.contains('[') ? evaluator_->expandText(condition)
                                                     : evaluator_->evaluate(condition).toText());
        }
        keys.push_back(std::move(values));
    }
    return keys;
}

size_t PageBuilder::firstDifferingLevel(const GroupKeys& keys, int a, int b, size_t from)
{
    const std::vector<QString>& first = keys[size_t(a)];
    const std::vector<QString>& second = keys[size_t(b)];
    for (size_t k = from; k < first.size(); ++k)
        if (first[k] != second[k])
            return k;
    return first.size();
}

void PageBuilder::walkDataBand(const DataBlock& block)
{
    const Band& band = report_.bands[block.master];
    ReportDataSet* ds = environment_.findDataSet ? environment_.findDataSet(band.dataSet) : nullptr;
    if (!ds)
        return;
    const GroupKeys keys = groupKeys(block, ds);
    const int rowCount = int(keys.size());
    const size_t levels = block.groupHeaders.size();

    const bool across = band.columns.used() && band.columns.order == ColumnOrder::AcrossThenDown;
    const bool down = band.columns.used() && !across;
    // A band's own columns start on a line of their own, across the page
    // column (or the page, when the page is filled across).
    if (band.columns.used())
        closeCellRow();
    else
        closeBandCells();
    if (down) {  // the band's own columns inside the current page column
        outerFlow_ = flow_;
        bandFlowActive_ = true;
        flow_.layout = band.columns;
        flow_.left = outerFlow_.columnLeft();
        flow_.width = columnWidth(band.columns, outerFlow_.width);
        flow_.column = 0;
        flow_.top = flow_.lowest = y_;
        flow_.isPage = false;
    }
    skipCells(band, across);

    int row = 0;
    for (ds->first(); !ds->eof(); ds->next(), ++row) {
        rows_[ds] = row;
        const size_t changed = row == 0 ? 0 : firstDifferingLevel(keys, row - 1, row, 0);
        for (size_t k = changed; k < levels; ++k)
            openGroup(block, k, ds, row, keys);
        recordRow(band, ds, row);
        pendingRowBand_ = &band;
        if (across)
            emitCell(band, band.columns, false);
        else
            emitBand(band);
        pendingRowBand_ = nullptr;
        walkDetails(block, ds);
        const size_t closeFrom = row + 1 >= rowCount ? 0 : firstDifferingLevel(keys, row, row + 1, 0);
        for (size_t k = levels; k > closeFrom; --k)
            closeGroup(block, k - 1);
    }
    closeBandCells();
    if (down) {
        y_ = std::max(y_, flow_.lowest);
        flow_ = outerFlow_;
        bandFlowActive_ = false;
        flow_.lowest = std::max(flow_.lowest, y_);
    }
}

void PageBuilder::walkDetails(const DataBlock& block, ReportDataSet* master)
{
    forEachDetailRow(block, master, [this](const Band& detail, ReportDataSet* dds, int detailRow) {
        recordRow(detail, dds, detailRow);
        pendingRowBand_ = &detail;
        emitBand(detail);
        pendingRowBand_ = nullptr;
    });
}

void PageBuilder::forEachDetailRow(const DataBlock& block, ReportDataSet* master, const DetailRowVisitor& onRow)
{
    for (size_t d : block.details) {
        const Band& detail = report_.bands[d];
        ReportDataSet* dds = environment_.findDataSet(detail.dataSet);
        if (!dds || dds == master)
            continue;
        const bool linked = !detail.keyField.isEmpty() && !detail.masterKeyField.isEmpty();
        const Value key = Value::ofText(linked ? fieldText(master, detail.masterKeyField) : QString());
        int detailRow = 0;
        for (dds->first(); !dds->eof(); dds->next(), ++detailRow) {
            rows_[dds] = detailRow;
            if (linked && compareValues(Value::ofText(fieldText(dds, detail.keyField)), key) != 0)
                continue;
            onRow(detail, dds, detailRow);
        }
    }
}

void PageBuilder::openGroup(const DataBlock& block, size_t level, ReportDataSet* ds, int row, const GroupKeys& keys)
{
    const Band& header = report_.bands[block.groupHeaders[level]];
    closeBandCells();
    int last = row;
    while (last + 1 < int(keys.size()) && firstDifferingLevel(keys, row, last + 1, 0) > level)
        ++last;
    // Open before the header is measured or printed, so its totals see the group.
    groupMarks_.push_back(markOf(printed_));
    groupSpans_.push_back(GroupSpan{&block, ds, row, last, false, {}});
    // A header that starts a new page breaks it itself (emitBand).
    if (header.keepTogether && !header.startNewPage && pageHasBody_) {
        closeCellRow();  // measured from the start of a line
        const double height = measureGroup(block, level, ds, row, last, keys);
        if (!fits(height) && height <= bottomLimit() - flow_.top + kEpsilonMm)
            advanceColumn();
    }
    emitBand(header);
}

void PageBuilder::closeGroup(const DataBlock& block, size_t level)
{
    closeBandCells();
    if (block.groupFooters[level] != kNoBand)
        emitBand(report_.bands[block.groupFooters[level]]);
    if (!groupMarks_.empty())
        groupMarks_.pop_back();
    if (!groupSpans_.empty())
        groupSpans_.pop_back();
}

// Height of a group from its header to its footer, with the rows, their
// detail bands and the inner groups' headers and footers: what has to fit on
// the page for the group to stay together.
double PageBuilder::measureGroup(const DataBlock& block, size_t level, ReportDataSet* ds, int row, int lastRow,
                                 const GroupKeys& keys)
{
    std::vector<double> heights;
    const auto measure = [&](const Band& band) {
        std::vector<PreparedItem> scratch;
        heights.push_back(layoutChain(band, scratch));
    };
    const size_t levels = block.groupHeaders.size();
    standOn(ds, row);
    for (int r = row; r <= lastRow && !ds->eof(); ++r, ds->next()) {
        rows_[ds] = r;
        const size_t opens = r == row ? level : firstDifferingLevel(keys, r - 1, r, level);
        for (size_t k = opens; k < levels; ++k)
            measure(report_.bands[block.groupHeaders[k]]);
        measure(report_.bands[block.master]);
        forEachDetailRow(block, ds, [&](const Band& detail, ReportDataSet*, int) { measure(detail); });
        const size_t closes = r == lastRow ? level : firstDifferingLevel(keys, r, r + 1, level);
        for (size_t k = levels; k > closes; --k)
            if (block.groupFooters[k - 1] != kNoBand)
                measure(report_.bands[block.groupFooters[k - 1]]);
    }
    standOn(ds, row);
    return stackedHeight(heights);
}

// The height bands take one under another, or N to a line on a page filled across.
double PageBuilder::stackedHeight(const std::vector<double>& heights) const
{
    const size_t perLine = pageAcross_ && !bandFlowActive_ ? size_t(report_.page.columns.count) : 1;
    double height = 0;
    for (size_t i = 0; i < heights.size(); i += perLine)
        height += *std::max_element(heights.begin() + long(i),
                                    heights.begin() + long(std::min(i + perLine, heights.size())));
    return height;
}

void PageBuilder::standOn(ReportDataSet* ds, int row)
{
    ds->first();
    for (int i = 0; i < row && !ds->eof(); ++i)
        ds->next();
    rows_[ds] = row;
}

// The rows of the group's data band and of its detail bands, walked ahead of
// printing them; the data set is put back where the pages stand.
QHash<QString, BandRows> PageBuilder::rowsOfGroup(const GroupSpan& span)
{
    QHash<QString, BandRows> rows;
    ReportDataSet* ds = span.dataSet;
    const int standing = rows_.value(ds, span.first);
    BandRows& own = rows[report_.bands[span.block->master].name];
    own.dataSet = ds;
    standOn(ds, span.first);
    for (int r = span.first; r <= span.last && !ds->eof(); ++r, ds->next()) {
        rows_[ds] = r;
        own.rows.push_back(r);
        forEachDetailRow(*span.block, ds, [&rows](const Band& detail, ReportDataSet* dds, int detailRow) {
            BandRows& printed = rows[detail.name];
            printed.dataSet = dds;
            printed.rows.push_back(detailRow);
        });
    }
    standOn(ds, standing);
    return rows;
}

int PageBuilder::groupLevelOf(const Band& band) const
{
    for (const DataBlock& block : blocks_)
        for (size_t k = 0; k < block.groupHeaders.size(); ++k)
            if (&report_.bands[block.groupHeaders[k]] == &band ||
                (block.groupFooters[k] != kNoBand && &report_.bands[block.groupFooters[k]] == &band))
                return int(k);
    return -1;
}

bool PageBuilder::bandRows(const QString& name, BandRows& rows)
{
    if (scope_ == Scope::Group && lookAhead_ && scopeLevel_ >= 0 && size_t(scopeLevel_) < groupSpans_.size()) {
        GroupSpan& span = groupSpans_[size_t(scopeLevel_)];
        if (!span.known) {
            span.rows = rowsOfGroup(span);
            span.known = true;
        }
        const auto ahead = span.rows.constFind(name);
        if (ahead != span.rows.constEnd()) {
            rows = *ahead;
            return true;
        }
    }
    const auto it = printed_.constFind(name);
    if (it == printed_.constEnd()) {
        rows = BandRows();
        return report_.findBandNamed(name) != nullptr;
    }
    size_t start = 0;
    if (scope_ == Scope::Page)
        start = size_t(pageMarks_.value(name, 0));
    else if (scope_ == Scope::Group && scopeLevel_ >= 0 && size_t(scopeLevel_) < groupMarks_.size())
        start = size_t(groupMarks_[size_t(scopeLevel_)].value(name, 0));
    rows.dataSet = it->dataSet;
    const std::vector<int>& all = it->rows;
    rows.rows.assign(all.begin() + long(std::min(start, all.size())), all.end());
    return true;
}

// A band with the chain of child bands that follow it; the children take
// their totals' scope from the band that names them.
double PageBuilder::layoutChain(const Band& band, std::vector<PreparedItem>& items)
{
    double height = objects_->layoutBand(band, band, items);
    const Band* child = report_.findBandNamed(band.child);
    for (int depth = 0; child && depth < kMaxChildChain; ++depth) {
        std::vector<PreparedItem> own;
        const double h = objects_->layoutBand(*child, band, own);
        appendBelow(items, own, height);
        height += h;
        child = report_.findBandNamed(child->child);
    }
    return height;
}

// Aggregates count the rows of the scope the object's reset names: by place,
// the group or page band it sits in, else the whole report.
void PageBuilder::chooseTotalsScope(const Band& place, const ReportObject& o)
{
    switch (o.totalsReset) {
    case TotalsReset::ByPlace:
        scopeLevel_ = groupLevelOf(place);
        scope_ = scopeLevel_ >= 0 ? Scope::Group : isPageBand(place.kind) ? Scope::Page : Scope::Report;
        break;
    case TotalsReset::Group:
        scopeLevel_ = groupLevelOf(place);
        if (scopeLevel_ < 0)
            scopeLevel_ = int(groupMarks_.size()) - 1;
        scope_ = scopeLevel_ >= 0 ? Scope::Group : Scope::Report;
        break;
    case TotalsReset::Page: scope_ = Scope::Page; break;
    case TotalsReset::Report: scope_ = Scope::Report; break;
    }
    lookAhead_ = scope_ == Scope::Group && place.kind == BandKind::GroupHeader;
}

}  // namespace report
