#pragma once
// tillreport: a template and a print body (the JSON the print command takes)
// rendered to a file whose extension names the format, without a display.

#include <QString>
#include <stdexcept>

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Renders and returns the files written (pictures are one file a page).
// Throws RenderError with a one-line reason on any failure.
QStringList RenderReportFile(const QString& templatePath, const QString& bodyPath, const QString& outputPath);
