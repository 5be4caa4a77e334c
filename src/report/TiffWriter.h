#pragma once
// A multi-page TIFF through libtiff, written a page at a time as the pages are
// made, so memory holds one page whatever the page count. The file is made
// beside the one asked for and takes its name only when whole.

#include <QImage>
#include <QString>
#include <memory>

namespace report {

class TiffWriter {
public:
    // Throws ReportError when the file cannot be made.
    TiffWriter(const QString& path, double dpi);
    // Leaves the file asked for as it was unless finish() ran.
    ~TiffWriter();
    TiffWriter(const TiffWriter&) = delete;
    TiffWriter& operator=(const TiffWriter&) = delete;

    // Throws ReportError with libtiff's reason, for one past the 4 GiB a
    // TIFF file can hold too.
    void addPage(const QImage& page);
    // Gives the file its name; throws ReportError when that fails.
    void finish();

private:
    struct Open;
    [[noreturn]] void fail(const QString& reason) const;

    QString path_;
    double dpi_;
    std::unique_ptr<Open> open_;
};

}  // namespace report
