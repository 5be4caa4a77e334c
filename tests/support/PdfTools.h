#pragma once
// Reading what the report engine produced with the machine's own tools:
// poppler's pdftotext and pdfinfo, and the sample templates' folder.

#include <QString>
#include <QStringList>

namespace test_support {

// examples/templates/ of the source tree, with a trailing separator.
QString examplesTemplatesFolder();

// A program's standard output, or "<program timed out>" after 30 s.
QString runTool(const QString& program, const QStringList& args);

// The PDF's text with its layout kept.
QString pdfText(const QString& pdf);

// One field of pdfinfo ("Pages", "Page size", ...), trimmed.
QString pdfInfo(const QString& pdf, const QString& key);

}  // namespace test_support
