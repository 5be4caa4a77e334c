#pragma once
// Templates already parsed, by path. A till prints the same few templates all
// day, and parsing one costs more than reading it: a file whose size,
// modification time and content digest are those it had when it was last
// parsed gives the template parsed then. Any change to the file, an edit
// within the same second and of the same size included, parses it again.

#include "report/ReportTemplate.h"

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QMutex>
#include <QString>

namespace report {

class ParsedTemplateCache {
public:
    // The one the template files share.
    static ParsedTemplateCache& shared();

    // The template in `utf8Json`, the bytes just read from `path`, whose size
    // and modification time the file showed; throws ReportError as parseTemplate does.
    ReportTemplate templateOf(const QString& path, const QDateTime& modified, const QByteArray& utf8Json);

private:
    struct Parsed {
        qint64 size = 0;
        QDateTime modified;
        QByteArray digest;
        ReportTemplate parsed;
    };
    // Weighed by file size in KB: a till has no memory to spare for many
    // templates with large pictures in them, and one past the whole is not kept.
    static constexpr qsizetype kKilobytesKept = 16 * 1024;

    QMutex lock_;
    QCache<QString, Parsed> parsed_{kKilobytesKept};
};

}  // namespace report
