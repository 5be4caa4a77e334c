/*
 * Writes report pages into a multi-page TIFF under a hidden temporary name in the target's
 * directory, and renames it over the target only in finish(). The constructor creates the
 * temporary file and opens it through libtiff with handlers that keep libtiff's last error in
 * Open. Each addPage() sets one page's tags, writes its rows and closes its directory; finish()
 * closes libtiff and then renames. Every failure throws through fail(), which appends that kept
 * error. Open's destructor closes libtiff before its QTemporaryFile member is destroyed, so a file
 * that was never finished is deleted.
 */
#include "report/TiffWriter.h"

#include "report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdarg>
#include <cstdio>
#include <tiffio.h>

namespace report {

namespace {

// libtiff's last complaint about one file, kept for the reason a write failed.
int keepError(TIFF*, void* userData, const char* module, const char* format, va_list arguments)
{
    // Longer messages are cut at 511 characters, and vsnprintf always ends the buffer with a null.
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    *static_cast<QString*>(userData) = QString::fromLocal8Bit(module ? module : "") + QStringLiteral(": ") +
                                       QString::fromLocal8Bit(text);
    return 1;  // handled: nothing goes to stderr
}

// Warnings are dropped, so only errors can fail a write.
int dropWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

struct TiffWriter::Open {
    QTemporaryFile file;
    QString lastError;
    TIFF* tiff = nullptr;
    int pages = 0;

    ~Open()
    {
        if (tiff)
            TIFFClose(tiff);
    }
};

TiffWriter::TiffWriter(const QString& path, double dpi) : path_(path), dpi_(dpi), open_(std::make_unique<Open>())
{
    open_->file.setFileTemplate(
        QFileInfo(path).absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(QFileInfo(path).fileName())));
    if (!open_->file.open())
        fail(QStringLiteral("cannot write %1").arg(path));
    // Closed so libtiff can open it by name; the QTemporaryFile object keeps the name and still
    // removes the file when destroyed.
    open_->file.close();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &open_->lastError);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropWarning, nullptr);
    // "w": classic TIFF, whose offsets end at 4 GiB; libtiff refuses to write past them.
    open_->tiff = TIFFOpenExt(QFile::encodeName(open_->file.fileName()).constData(), "w", options);
    TIFFOpenOptionsFree(options);
    if (!open_->tiff)
        fail(QStringLiteral("cannot write %1").arg(path));
}

TiffWriter::~TiffWriter() = default;

void TiffWriter::fail(const QString& reason) const
{
    throw ReportError(open_->lastError.isEmpty() ? reason : QStringLiteral("%1: %2").arg(reason, open_->lastError));
}

void TiffWriter::addPage(const QImage& page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    TIFF* tiff = open_->tiff;
    const uint32_t width = uint32_t(rgb.width()), height = uint32_t(rgb.height());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Report pages are mostly paper: they shrink many times over.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Comes after the width and sample tags, since libtiff sizes strips from the scanline length
    // those tags give.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi_));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dpi_));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    for (uint32_t row = 0; row < height; ++row)
        if (TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(int(row))), row, 0) < 0)
            fail(QStringLiteral("cannot write page %1 of %2").arg(open_->pages + 1).arg(path_));
    // Ends this page; the next addPage() starts a fresh directory, so every tag above is set again
    // for each page.
    if (!TIFFWriteDirectory(tiff))
        fail(QStringLiteral("cannot write page %1 of %2").arg(open_->pages + 1).arg(path_));
    ++open_->pages;
}

void TiffWriter::finish()
{
    TIFFClose(open_->tiff);
    open_->tiff = nullptr;
    // Errors libtiff reports while flushing at close land here too, and stop the rename.
    if (!open_->lastError.isEmpty())
        fail(QStringLiteral("cannot write %1").arg(path_));
    QFile made(open_->file.fileName());
    // An existing target keeps its permissions; a new one gets owner read-write and read for group
    // and others.
    const QFileDevice::Permissions mode = QFileInfo::exists(path_)
                                              ? QFile(path_).permissions()
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther;
    made.setPermissions(mode);
    // rename(2) replaces the old file in one step: a reader has the old or the new one.
    if (std::rename(QFile::encodeName(made.fileName()).constData(), QFile::encodeName(path_).constData()) != 0)
        fail(QStringLiteral("cannot write %1").arg(path_));
    // The rename has already moved the file, and with auto-removal off the destructor deletes
    // nothing.
    open_->file.setAutoRemove(false);
}

}  // namespace report
