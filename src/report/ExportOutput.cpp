/*
 * Writes a file whole through QSaveFile, which replaces the target only on commit.
 */
#include "report/ExportOutput.h"

#include "report/ReportError.h"

#include <QSaveFile>

namespace report {

[[noreturn]] void cannotWrite(const QString& path) { throw ReportError(QStringLiteral("cannot write %1").arg(path)); }

void writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A failed open, a short write or a failed commit all throw.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        cannotWrite(path);
}

}  // namespace report
