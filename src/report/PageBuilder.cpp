#include "report/PageBuilder.h"

#include "report/BarcodeBuilder.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"
#include "report/ReportFonts.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace report {

PageBuilder::PageBuilder(const ReportTemplate& report, ExpressionEnvironment environment, QString templateFolder)
    : report_(report), environment_(std::move(environment)), templateFolder_(std::move(templateFolder))
{
}

PreparedReport PageBuilder::build()
{
    bool usedPageCount = false;
    PreparedReport first = buildPass(0, &usedPageCount);
    if (!usedPageCount)
        return first;
    // The page count is known only now: build again so "Pages" prints it.
    const int pages = int(first.pages.size());
    return buildPass(pages, &usedPageCount);
}

PreparedReport PageBuilder::buildPass(int pageCount, bool* usedPageCount)
{
    ExpressionEnvironment env = environment_;
    env.pages = pageCount;
    env.page = 0;
    env.rowOf = [this](ReportDataSet* ds) { return rows_.value(ds, -1); };
    evaluator_ = std::make_unique<ExpressionEvaluator>(env);
    rows_.clear();
    result_ = PreparedReport();

    startPage();
    for (size_t i = 0; i < report_.bands.size(); ++i) {
        const Band& band = report_.bands[i];
        switch (band.kind) {
        case BandKind::ReportTitle:
        case BandKind::MasterFooter:
        case BandKind::ReportSummary:
            emitBand(band);
            break;
        case BandKind::MasterData:
            walkDataBand(i);
            break;
        case BandKind::PageHeader:
        case BandKind::PageFooter:
        case BandKind::DetailData:  // printed by their page or master
            break;
        }
    }
    finishPage();
    *usedPageCount = evaluator_->usedPageCount();
    return std::move(result_);
}

double PageBuilder::bottomLimit() const
{
    if (report_.page.continuous)
        return std::numeric_limits<double>::max();
    const Band* footer = report_.findBand(BandKind::PageFooter);
    return report_.page.pageHeight() - report_.page.marginBottom - (footer ? footer->height : 0);
}

void PageBuilder::startPage()
{
    PreparedPage page;
    page.width = report_.page.pageWidth();
    page.height = report_.page.pageHeight();
    result_.pages.push_back(std::move(page));
    evaluator_->environment().page = int(result_.pages.size());
    y_ = report_.page.marginTop;
    pageHasBody_ = false;
    if (const Band* header = report_.findBand(BandKind::PageHeader)) {
        std::vector<PreparedItem> items;
        const double h = layoutBand(*header, items);
        placeOnPage(items, y_);
        y_ += h;
    }
}

// Band items are laid out from the band's top-left corner; on the page they sit
// inside the left margin, `top` millimetres down.
void PageBuilder::placeOnPage(std::vector<PreparedItem>& items, double top)
{
    for (PreparedItem& item : items) {
        item.rect.translate(report_.page.marginLeft, top);
        item.line.translate(report_.page.marginLeft, top);
        for (QRectF& bar : item.bars)
            bar.translate(report_.page.marginLeft, top);
        result_.pages.back().items.push_back(std::move(item));
    }
}

void PageBuilder::finishPage()
{
    PreparedPage& page = result_.pages.back();
    const Band* footer = report_.findBand(BandKind::PageFooter);
    double footerHeight = 0;
    std::vector<PreparedItem> items;
    if (footer)
        footerHeight = layoutBand(*footer, items);
    if (report_.page.continuous)
        page.height = y_ + footerHeight + report_.page.marginBottom;
    const double top = report_.page.continuous ? y_ : page.height - report_.page.marginBottom - footerHeight;
    placeOnPage(items, top);
}

bool PageBuilder::shown(const QString& visibleIf)
{
    return visibleIf.trimmed().isEmpty() || evaluator_->evaluate(visibleIf).toBool();
}

void PageBuilder::emitBand(const Band& band)
{
    if (!shown(band.visibleIf))
        return;
    std::vector<PreparedItem> items;
    double h = layoutBand(band, items);
    if (pageHasBody_ && y_ + h > bottomLimit()) {
        finishPage();
        startPage();
        // Laid out again so page numbers and the like are those of the new page.
        items.clear();
        h = layoutBand(band, items);
    }
    placeOnPage(items, y_);
    y_ += h;
    pageHasBody_ = true;
}

void PageBuilder::walkDataBand(size_t index)
{
    const Band& band = report_.bands[index];
    ReportDataSet* ds = environment_.findDataSet ? environment_.findDataSet(band.dataSet) : nullptr;
    if (!ds)
        return;
    std::vector<size_t> details;
    for (size_t j = index + 1; j < report_.bands.size() && report_.bands[j].kind == BandKind::DetailData; ++j)
        details.push_back(j);

    int row = 0;
    rows_[ds] = row;
    for (ds->first(); !ds->eof(); ds->next()) {
        emitBand(band);
        for (size_t d : details) {
            const Band& detail = report_.bands[d];
            ReportDataSet* dds = environment_.findDataSet(detail.dataSet);
            if (!dds || dds == ds)
                continue;
            int detailRow = 0;
            rows_[dds] = detailRow;
            for (dds->first(); !dds->eof(); dds->next()) {
                emitBand(detail);
                rows_[dds] = ++detailRow;
            }
        }
        rows_[ds] = ++row;
    }
}

double PageBuilder::layoutBand(const Band& band, std::vector<PreparedItem>& items)
{
    if (!shown(band.visibleIf))
        return 0;
    double bottom = band.height;
    for (const ReportObject& object : band.objects)
        layoutObject(object, items, &bottom);
    return (band.stretch || bottom > band.height) ? bottom : band.height;
}

void PageBuilder::layoutObject(const ReportObject& o, std::vector<PreparedItem>& items, double* bottom)
{
    if (!shown(o.visibleIf))
        return;
    PreparedItem item;
    item.name = o.name;
    item.rect = QRectF(o.x, o.y, o.width, o.height);
    switch (o.kind) {
    case ObjectKind::Memo: {
        item.kind = PreparedItem::Text;
        item.text = evaluator_->expandText(o.text);
        item.font = o.font;
        item.hAlign = o.hAlign;
        item.vAlign = o.vAlign;
        item.wordWrap = o.wordWrap;
        item.frame = o.frame;
        if (o.stretch) {
            const double needed = textHeightMm(o.font, o.width, item.text, o.wordWrap);
            item.rect.setHeight(std::max(o.height, needed));
            *bottom = std::max(*bottom, item.rect.bottom());
        }
        break;
    }
    case ObjectKind::Line:
        item.kind = PreparedItem::Line;
        item.line = QLineF(o.x, o.y, o.x + o.width, o.y + o.height);
        item.lineWidthMm = o.lineWidthMm;
        break;
    case ObjectKind::Rectangle:
        item.kind = PreparedItem::Rect;
        item.lineWidthMm = o.lineWidthMm;
        item.fill = o.fill;
        break;
    case ObjectKind::Picture: {
        QString path = o.source.contains('[') ? evaluator_->expandText(o.source) : o.source;
        if (path.isEmpty())
            return;
        if (QFileInfo(path).isRelative() && !templateFolder_.isEmpty())
            path = QDir(templateFolder_).filePath(path);
        QImage image(path);
        if (image.isNull())
            return;  // a missing picture leaves its place empty
        item.kind = PreparedItem::Image;
        item.smoothImage = false;
        if (o.keepAspect && image.width() > 0 && image.height() > 0) {
            const double scale = std::min(o.width / image.width(), o.height / image.height());
            const double w = image.width() * scale, h = image.height() * scale;
            item.rect = QRectF(o.x + (o.width - w) / 2, o.y + (o.height - h) / 2, w, h);
        }
        item.image = image;
        break;
    }
    case ObjectKind::Barcode: {
        const QString data = evaluator_->expandText(o.text);
        if (data.isEmpty())
            return;
        const double textHeight = textHeightMm(o.font, o.width, data, false);
        const BarcodeShape shape = buildBarcode(o.barcodeType, data, item.rect, o.showText, textHeight);
        item.kind = PreparedItem::Bars;
        item.bars = shape.bars;
        items.push_back(item);
        if (!shape.textBox.isEmpty()) {
            PreparedItem text;
            text.name = o.name;
            text.kind = PreparedItem::Text;
            text.rect = shape.textBox;
            text.text = shape.text;
            text.font = o.font;
            text.hAlign = HAlign::Center;
            text.wordWrap = false;
            items.push_back(text);
        }
        return;
    }
    }
    items.push_back(std::move(item));
}

}  // namespace report
