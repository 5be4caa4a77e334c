#pragma once
// Draws a template object the way the engine prints it, through the engine's
// own renderer: text as written (expressions shown, not filled), bar codes
// with sample data when their text is an expression, pictures however the
// engine reads them (a file, a data: URL, base64 or the bytes the template keeps).

#include "report/ReportTemplate.h"

#include <QImage>
#include <QString>

namespace report {

class ObjectPainter {
public:
    // Relative picture paths are read from templateFolder.
    explicit ObjectPainter(QString templateFolder) : templateFolder_(std::move(templateFolder)) {}

    // The object at `pixelsPerMm`, `padMm` of room on every side (line caps,
    // frames on the edge), on a transparent picture.
    QImage render(const ReportObject& object, double pixelsPerMm, double padMm) const;

private:
    QString templateFolder_;
};

}  // namespace report
