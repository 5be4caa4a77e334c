#include "report/PdfExport.h"

#include "report/ExportOutput.h"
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

}  // namespace

// The pages go to a new file beside the old one, which takes its name only
// when it is whole: a program reading the last PDF never sees a short one.
void exportPdf(const PreparedReport& report, const QString& path, const QString& title)
{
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
