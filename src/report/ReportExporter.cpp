/*
 * Maps file extensions to export formats, and formats to the writer that produces them, each
 * through a fixed table searched in order. Writers that make a single file are wrapped by oneFile,
 * so every table entry returns the list of files written.
 */
#include "report/ReportExporter.h"

#include <QFileInfo>

namespace report {

namespace {

struct FormatExtension {
    const char* extension;  // lower case
    ExportFormat format;
};

// Entries are matched against the suffix after toLower, so "Out.JPEG" gives Jpeg.
constexpr FormatExtension kExtensions[] = {
    {"jpg", ExportFormat::Jpeg},  {"jpeg", ExportFormat::Jpeg}, {"png", ExportFormat::Png},
    {"tif", ExportFormat::Tiff},  {"tiff", ExportFormat::Tiff}, {"htm", ExportFormat::Html},
    {"html", ExportFormat::Html}, {"csv", ExportFormat::Csv},   {"xlsx", ExportFormat::Xlsx},
    {"pdf", ExportFormat::Pdf},
};

// Filters that write the one file named.
void exportPdfFile(const PreparedReport& report, const QString& path) { exportPdf(report, path); }
QStringList exportJpeg(const PreparedReport& report, const QString& path)
{
    return exportPictures(report, path, "JPEG");
}
QStringList exportPng(const PreparedReport& report, const QString& path) { return exportPictures(report, path, "PNG"); }

// Adapts a writer that returns nothing to the list-returning shape, reporting only the path it was
// given.
template <void (*write)(const PreparedReport&, const QString&)>
QStringList oneFile(const PreparedReport& report, const QString& path)
{
    write(report, path);
    return {path};
}

struct ExportFilter {
    ExportFormat format;
    QStringList (*write)(const PreparedReport& report, const QString& path);
};

constexpr ExportFilter kFilters[] = {
    {ExportFormat::Pdf, oneFile<exportPdfFile>},
    {ExportFormat::Jpeg, exportJpeg},
    {ExportFormat::Png, exportPng},
    {ExportFormat::Tiff, oneFile<exportTiff>},
    {ExportFormat::Html, oneFile<exportHtml>},
    {ExportFormat::Csv, oneFile<exportCsv>},
    {ExportFormat::Xlsx, oneFile<exportXlsx>},
};

}  // namespace

std::optional<ExportFormat> knownExportFormat(const QString& path)
{
    // The suffix is the text after the last dot, so "a.tar.PNG" gives "png". A name with no dot
    // gives an empty suffix that matches nothing.
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const FormatExtension& known : kExtensions)
        if (extension == QLatin1String(known.extension))
            return known.format;
    return std::nullopt;
}

ExportFormat exportFormatForPath(const QString& path) { return knownExportFormat(path).value_or(ExportFormat::Pdf); }

QStringList exportReport(const PreparedReport& report, const QString& path, ExportFormat format)
{
    for (const ExportFilter& filter : kFilters)
        if (filter.format == format)
            return filter.write(report, path);
    // Each ExportFormat value has an entry in the table, so an empty list comes only from a value
    // outside them.
    return {};
}

}  // namespace report
