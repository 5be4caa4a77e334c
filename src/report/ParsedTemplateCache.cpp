/*
 * Keeps parsed templates in one process-wide, mutex-guarded QCache keyed by path and weighed by
 * file size in kilobytes.
 */
#include "report/ParsedTemplateCache.h"

#include "report/TemplateFile.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <algorithm>
#include <memory>

namespace report {

ParsedTemplateCache& ParsedTemplateCache::shared()
{
    static ParsedTemplateCache cache;
    return cache;
}

ReportTemplate ParsedTemplateCache::templateOf(const QString& path, const QDateTime& modified,
                                               const QByteArray& utf8Json)
{
    const QByteArray digest = QCryptographicHash::hash(utf8Json, QCryptographicHash::Sha256);
    const qint64 size = utf8Json.size();
    {
        const QMutexLocker locked(&lock_);
        if (const Parsed* known = parsed_.object(path))
            if (known->size == size && known->modified == modified && known->digest == digest)
                return known->parsed;
    }
    // Parsed outside the lock; a file that is no template is never kept.
    auto parsed = std::make_unique<Parsed>(Parsed{size, modified, digest, parseTemplate(utf8Json)});
    // The copy is taken before insert because QCache deletes an entry costing more than its limit
    // at once, and may evict any entry later.
    ReportTemplate copy = parsed->parsed;
    const QMutexLocker locked(&lock_);
    // Cost is the size in KB with a floor of 1: a 500-byte file costs 1, while a 20 MB file costs
    // 20480, past 16384, and is not kept.
    parsed_.insert(path, parsed.release(), std::max<qsizetype>(1, size / 1024));
    return copy;
}

}  // namespace report
