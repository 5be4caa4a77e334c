#include "report/ReportExporter.h"

#include "report/ReportError.h"
#include "report/ReportFonts.h"
#include "report/ReportRenderer.h"
#include "report/TiffWriter.h"

#include <QFileInfo>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextStream>
#include <cmath>
#include <xlsxwriter.h>

namespace report {

namespace {

[[noreturn]] void cannotWrite(const QString& path)
{
    throw ReportError(QStringLiteral("cannot write %1").arg(path));
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        cannotWrite(path);
}

// Rows of text per page: items grouped by their top edge (0.5 mm apart or less).
std::vector<std::vector<QStringList>> textRows(const PreparedReport& report)
{
    std::vector<std::vector<QStringList>> pages;
    for (const PreparedPage& page : report.pages) {
        QMap<long, QMap<double, QString>> rows;
        for (const PreparedItem& item : page.items)
            if (item.kind == PreparedItem::Text && !item.text.isEmpty()) {
                const long key = std::lround(item.rect.top() * 2);
                QString& cell = rows[key][item.rect.left()];
                cell += item.text;
            }
        std::vector<QStringList> out;
        for (const auto& row : rows)
            out.push_back(row.values());
        pages.push_back(out);
    }
    return pages;
}

QString csvField(QString text)
{
    if (text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r'))
        return '"' + text.replace('"', QLatin1String("\"\"")) + '"';
    return text;
}

QString htmlEscape(const QString& text) { return text.toHtmlEscaped().replace('\n', QLatin1String("<br>")); }

QString mm(double v) { return QString::number(v, 'f', 2) + QLatin1String("mm"); }

// A font name from the template goes inside a quoted CSS string inside a
// quoted attribute: keep only what a font name needs, so it can end neither.
QString cssFontFamily(const QString& family)
{
    QString clean;
    for (const QChar c : family)
        if (c.isLetterOrNumber() || c == ' ' || c == '-' || c == '_' || c == '.' || c.unicode() > 127)
            clean += c;
    return clean;
}

}  // namespace

ExportFormat exportFormatForPath(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return ExportFormat::Jpeg;
    if (ext == QLatin1String("png"))
        return ExportFormat::Png;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return ExportFormat::Tiff;
    if (ext == QLatin1String("htm") || ext == QLatin1String("html"))
        return ExportFormat::Html;
    if (ext == QLatin1String("csv"))
        return ExportFormat::Csv;
    if (ext == QLatin1String("xlsx"))
        return ExportFormat::Xlsx;
    return ExportFormat::Pdf;
}

void exportPdf(const PreparedReport& report, const QString& path, const QString& title)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("tillhost"));
    writer.setTitle(title);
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

QStringList picturePageNames(const QString& path, int pageCount)
{
    if (pageCount <= 1)
        return {path};
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size());
    QStringList names;
    for (int i = 1; i <= pageCount; ++i)
        names << stem + '_' + QString::number(i) + suffix;
    return names;
}

QStringList exportPictures(const PreparedReport& report, const QString& path, const char* format, double dpi)
{
    const QStringList names = picturePageNames(path, int(report.pages.size()));
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const QImage image = renderPageImage(report.pages[i], dpi);
        if (!image.save(names[int(i)], format, 90))
            cannotWrite(names[int(i)]);
    }
    return report.pages.empty() ? QStringList() : names;
}

void exportHtml(const PreparedReport& report, const QString& path)
{
    QString html;
    QTextStream out(&html);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << htmlEscape(QFileInfo(path).baseName())
        << "</title>\n<style>body{background:#888;margin:0;padding:8px}.page{position:relative;background:#fff;"
           "margin:0 auto 8px;overflow:hidden}.page div,.page img{position:absolute;box-sizing:border-box}</style>"
           "</head><body>\n";
    for (const PreparedPage& page : report.pages) {
        out << "<div class=\"page\" style=\"width:" << mm(page.width) << ";height:" << mm(page.height) << "\">\n";
        for (const PreparedItem& item : page.items) {
            const QRectF& r = item.rect;
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
            switch (item.kind) {
            case PreparedItem::Text: {
                const char* align[] = {"left", "center", "right"};
                QString style = box + QStringLiteral("font-family:'%1',sans-serif;font-size:%2pt;text-align:%3;")
                                          .arg(cssFontFamily(item.font.family))
                                          .arg(item.font.sizePt)
                                          .arg(QLatin1String(align[int(item.hAlign)]));
                if (item.font.bold)
                    style += QLatin1String("font-weight:bold;");
                if (!item.wordWrap)
                    style += QLatin1String("white-space:nowrap;");
                const QString border = QStringLiteral("%1 solid #000;").arg(mm(item.frame.widthMm));
                if (item.frame.left) style += QLatin1String("border-left:") + border;
                if (item.frame.top) style += QLatin1String("border-top:") + border;
                if (item.frame.right) style += QLatin1String("border-right:") + border;
                if (item.frame.bottom) style += QLatin1String("border-bottom:") + border;
                out << "<div style=\"" << style << "\">" << htmlEscape(item.text) << "</div>\n";
                break;
            }
            case PreparedItem::Line: {
                const QRectF l = QRectF(item.line.p1(), item.line.p2()).normalized();
                out << "<div style=\"left:" << mm(l.left()) << ";top:" << mm(l.top()) << ";width:"
                    << mm(std::max(l.width(), item.lineWidthMm)) << ";height:" << mm(std::max(l.height(), item.lineWidthMm))
                    << ";background:#000\"></div>\n";
                break;
            }
            case PreparedItem::Rect:
                out << "<div style=\"" << box << "border:" << mm(item.lineWidthMm) << " solid #000;"
                    << (item.fill.isValid() ? "background:" + item.fill.name() : QString()) << "\"></div>\n";
                break;
            case PreparedItem::Image: {
                out << "<img style=\"" << box << "image-rendering:pixelated\" src=\"data:image/png;base64,"
                    << QString::fromLatin1(pngBytes(item.image).toBase64()) << "\">\n";
                break;
            }
            case PreparedItem::Bars:
                for (const QRectF& bar : item.bars)
                    out << "<div style=\"left:" << mm(bar.left()) << ";top:" << mm(bar.top()) << ";width:" << mm(bar.width())
                        << ";height:" << mm(bar.height()) << ";background:#000\"></div>";
                out << "\n";
                break;
            }
        }
        out << "</div>\n";
    }
    out << "</body></html>\n";
    out.flush();
    writeWhole(path, html.toUtf8());
}

void exportCsv(const PreparedReport& report, const QString& path)
{
    QString csv;
    for (const auto& page : textRows(report))
        for (const QStringList& row : page) {
            QStringList fields;
            for (const QString& cell : row)
                fields << csvField(cell);
            csv += fields.join(',') + QLatin1String("\r\n");
        }
    // A byte-order mark lets spreadsheet programs read the UTF-8 text.
    writeWhole(path, QByteArray("\xEF\xBB\xBF") + csv.toUtf8());
}

void exportXlsx(const PreparedReport& report, const QString& path)
{
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook)
        cannotWrite(path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    int rowIndex = 0;
    for (const auto& page : textRows(report))
        for (const QStringList& row : page) {
            for (int c = 0; c < row.size(); ++c)
                worksheet_write_string(sheet, rowIndex, lxw_col_t(c), row[c].toUtf8().constData(), nullptr);
            ++rowIndex;
        }
    if (workbook_close(workbook) != LXW_NO_ERROR)
        cannotWrite(path);
}

QStringList exportReport(const PreparedReport& report, const QString& path, ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf:
        exportPdf(report, path);
        return {path};
    case ExportFormat::Jpeg:
        return exportPictures(report, path, "JPEG");
    case ExportFormat::Png:
        return exportPictures(report, path, "PNG");
    case ExportFormat::Tiff: {
        std::vector<QImage> pages;
        for (const PreparedPage& page : report.pages) {
            pages.push_back(renderPageImage(page, kPictureExportDpi));
            if (pages.back().isNull())  // too large to hold as a picture
                cannotWrite(path);
        }
        writeWhole(path, encodeTiff(pages, kPictureExportDpi));
        return {path};
    }
    case ExportFormat::Html:
        exportHtml(report, path);
        return {path};
    case ExportFormat::Csv:
        exportCsv(report, path);
        return {path};
    case ExportFormat::Xlsx:
        exportXlsx(report, path);
        return {path};
    }
    return {};
}

}  // namespace report
