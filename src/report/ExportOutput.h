#pragma once
// Writing an export's file: all of it or, on failure, a ReportError and the
// file as it was.

#include <QByteArray>
#include <QString>

namespace report {

[[noreturn]] void cannotWrite(const QString& path);
void writeWhole(const QString& path, const QByteArray& bytes);

}  // namespace report
