/*
 * Shows the report's prepared pages one at a time in a modal dialog, rendering the current page to
 * an image held by a label inside a scroll area. The page index and the zoom are the only view
 * state; every change to them goes through goToPage or setZoom, which clamp the value and call
 * refresh to redraw the page and the page counter. Actions that rebuild or replace the prepared
 * report finish with goToPage so the index is clamped to the new page count. Failures raised as
 * ReportError are shown in a message box and leave the dialog open.
 */
#include "report/designer/ReportPreview.h"

#include "report/Report.h"
#include "report/ReportError.h"
#include "report/ReportRenderer.h"
#include "report/designer/ReportWindows.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace report {

namespace {
// Pixels per inch at zoom 1; page sizes in millimetres are turned into pixels through it.
constexpr double kScreenDpi = 96;
}

ReportPreview::ReportPreview(ReportWindows& windows, QWidget* parent)
    : QDialog(parent), windows_(windows), report_(windows.report())
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(tr("预览"));
    setModal(true);
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->addAction(tr("放大"), this, &ReportPreview::zoomIn);
    bar->addAction(tr("缩小"), this, &ReportPreview::zoomOut);
    bar->addAction(tr("页宽"), this, &ReportPreview::fitWidth);
    bar->addSeparator();
    bar->addAction(tr("首页"), this, [this] { goToPage(0); });
    bar->addAction(tr("上一页"), this, [this] { goToPage(page_ - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(pageLabel_);
    bar->addAction(tr("下一页"), this, [this] { goToPage(page_ + 1); });
    bar->addAction(tr("末页"), this, [this] { goToPage(pageCount() - 1); });
    bar->addSeparator();
    bar->addAction(tr("查找"), this, &ReportPreview::find);
    bar->addAction(tr("打印"), this, &ReportPreview::print);
    bar->addAction(tr("页面设置"), this, &ReportPreview::pageSetup);
    bar->addAction(tr("导出"), this, &ReportPreview::exportPages);
    bar->addAction(tr("打开"), this, &ReportPreview::openPrepared);
    bar->addAction(tr("保存"), this, &ReportPreview::savePrepared);
    bar->addSeparator();
    bar->addAction(tr("关闭"), this, &QDialog::accept);
    layout->addWidget(bar);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    canvas_ = new QLabel(scroll_);
    canvas_->setObjectName(QStringLiteral("canvas"));
    scroll_->setWidget(canvas_);
    layout->addWidget(scroll_);
    // The first refresh fills the page label and canvas from whatever prepared report the report
    // already holds.
    refresh();
}

int ReportPreview::pageCount() const { return int(report_.preparedReport().pages.size()); }

void ReportPreview::goToPage(int index)
{
    // With 5 pages an index of 7 becomes 4 and -1 becomes 0; with no pages the upper bound stays
    // 0, so the index is 0.
    page_ = std::clamp(index, 0, std::max(0, pageCount() - 1));
    refresh();
}

void ReportPreview::setZoom(double zoom)
{
    // Zoom is held between 0.1 and 8, so repeated zooming in or out stops at those limits.
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void ReportPreview::fitWidth()
{
    if (pageCount() == 0)
        return;
    // The page width in mm becomes pixels at zoom 1: a 210 mm page gives 210 / 25.4 * 96, about
    // 794 pixels.
    const double widthPx = report_.preparedReport().pages[size_t(page_)].width / 25.4 * kScreenDpi;
    // 20 pixels of the viewport are left free; with an 820 pixel viewport and that page the zoom
    // is 800 / 794, about 1.01.
    setZoom((scroll_->viewport()->width() - 20) / widthPx);
}

void ReportPreview::refresh()
{
    const int count = pageCount();
    // The counter is 1-based and shows 0 / 0 when there are no pages.
    pageLabel_->setText(QStringLiteral(" %1 / %2 ").arg(count ? page_ + 1 : 0).arg(count));
    if (count == 0) {
        canvas_->clear();
        // With no pages the image is cleared and the label shrinks to one pixel.
        canvas_->resize(1, 1);
        return;
    }
    // The page is rendered at 96 dpi times the zoom, so the image size follows the zoom directly.
    const QImage image = renderPageImage(report_.preparedReport().pages[size_t(page_)], kScreenDpi * zoom_);
    canvas_->setPixmap(QPixmap::fromImage(image));
    canvas_->resize(image.size());
}

void ReportPreview::showError(const QString& message) { QMessageBox::information(this, windowTitle(), message); }

int ReportPreview::findText(const QString& text)
{
    const auto& pages = report_.preparedReport().pages;
    if (text.isEmpty() || pages.empty())
        return -1;
    // Search after the current page first, so repeated finds move on.
    for (size_t step = 1; step <= pages.size(); ++step) {
        // Steps run from 1 to the page count, so the search starts after the current page and
        // checks the current page last; with 4 pages while on page 2 the order is 3, 0, 1, 2.
        const size_t index = (size_t(page_) + step) % pages.size();
        for (const PreparedItem& item : pages[index].items)
            if (item.kind == PreparedItem::Text && item.text.contains(text, Qt::CaseInsensitive)) {
                goToPage(int(index));
                return int(index);
            }
    }
    return -1;
}

void ReportPreview::find()
{
    bool ok = false;
    // The dialog is filled with the last text searched; a cancelled dialog or empty text does
    // nothing.
    const QString text = QInputDialog::getText(this, tr("查找"), tr("文字："), QLineEdit::Normal, lastFind_, &ok);
    if (!ok || text.isEmpty())
        return;
    lastFind_ = text;
    if (findText(text) < 0)
        showError(tr("未找到“%1”。").arg(text));
}

void ReportPreview::print()
{
    try {
        windows_.printPreparedReport(this);
    } catch (const ReportError& e) {
        showError(e.text);
    }
}

void ReportPreview::pageSetup()
{
    PageSetup& pageSetup = report_.reportTemplate().page;
    QPrinter printer;
    // A continuous page is given to the printer with a height of at least 100 mm; for such pages
    // only the width chosen is written back below.
    printer.setPageSize(
        QPageSize(QSizeF(pageSetup.width, pageSetup.continuous ? std::max(pageSetup.height, 100.0) : pageSetup.height),
                  QPageSize::Millimeter));
    printer.setPageOrientation(pageSetup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(
        QMarginsF(pageSetup.marginLeft, pageSetup.marginTop, pageSetup.marginRight, pageSetup.marginBottom),
        QPageLayout::Millimeter);
    // The template's page settings are changed directly, and only once the dialog is accepted.
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    pageSetup.width = size.width();
    if (!pageSetup.continuous)
        pageSetup.height = size.height();
    pageSetup.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    pageSetup.marginLeft = m.left(), pageSetup.marginTop = m.top(), pageSetup.marginRight = m.right(),
    pageSetup.marginBottom = m.bottom();
    try {
        // The report is prepared again with the new page settings; goToPage then clamps the index
        // to the new page count and redraws.
        report_.prepareReport();
    } catch (const ReportError& e) {
        showError(e.text);
    }
    goToPage(page_);
}

void ReportPreview::exportPages()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr("导出"), QString(),
        tr("PDF (*.pdf);;JPEG 图片 (*.jpg);;PNG 图片 (*.png);;TIFF (*.tif);;HTML (*.html);;"
           "电子表格 (*.xlsx);;CSV (*.csv)"));
    if (path.isEmpty())
        return;
    try {
        // The format comes from the chosen path, not from the filter entry picked in the dialog.
        exportReport(report_.preparedReport(), path, exportFormatForPath(path));
    } catch (const ReportError& e) {
        showError(e.text);
    }
}

void ReportPreview::openPrepared()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("打开"), QString(), tr("已生成的报表 (*.rmp)"));
    if (path.isEmpty())
        return;
    try {
        report_.loadPreparedReport(path);
    } catch (const ReportError& e) {
        showError(e.text);
    }
    // The view goes back to the first page even when loading failed, redrawing whatever prepared
    // report remains.
    goToPage(0);
}

void ReportPreview::savePrepared()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("保存"), QString(),
                                                      tr("已生成的报表 (*.rmp);;PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        // Whichever filter is picked, only the path is passed to the report for saving.
        report_.savePreparedReport(path);
    } catch (const ReportError& e) {
        showError(e.text);
    }
}

}  // namespace report
