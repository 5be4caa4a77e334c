#include "report/PdfExport.h"

#include "report/ExportOutput.h"
#include "report/ReportError.h"
#include "report/ReportRenderer.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace report {

namespace {

void paintPages(QPdfWriter& writer, const PreparedReport& report, const QString& path)
{
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const auto pageSize = [](const PreparedPage& page) {
        return QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    };
    if (report.pages.empty()) {
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter;
        if (!painter.begin(&writer))
            cannotWrite(path);
        return;
    }
    writer.setPageSize(pageSize(report.pages.front()));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        cannotWrite(path);
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(pageSize(report.pages[i]));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            if (!writer.newPage())
                cannotWrite(path);
        }
        paintPage(painter, report.pages[i], writer.resolution(), writer.resolution());
    }
    if (!painter.end())
        cannotWrite(path);
}

// PDF readers take no page side past 200 inches (14,400 points): a longer
// page, as continuous paper can make, is refused rather than written unreadable.
void requireReadablePageSides(const PreparedReport& report)
{
    constexpr double kLongestSideMm = 200 * 25.4;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage& page = report.pages[i];
        if (page.width > kLongestSideMm || page.height > kLongestSideMm)
            throw ReportError(
                QStringLiteral("page %1 is %2×%3 mm, past the 200 inches (5080 mm) a PDF page side can be")
                    .arg(i + 1)
                    .arg(page.width, 0, 'f', 0)
                    .arg(page.height, 0, 'f', 0));
    }
}

}  // namespace

// The pages go to a new file beside the old one, which takes its name only
// when it is whole: a program reading the last PDF never sees a short one.
void exportPdf(const PreparedReport& report, const QString& path, const QString& title)
{
    requireReadablePageSides(report);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path);
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("tillhost"));
        writer.setTitle(title);
        paintPages(writer, report, path);
    }
    if (!file.commit())
        cannotWrite(path);
}

}  // namespace report
