/*
 * Computes a file's MD5 as upper-case hex through Qt, reading it in pieces; a path that is no
 * regular file gives an empty string rather than an error.
 */
#include "templates/FileDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

std::string FileMd5Hex(const QString& path)
{
    // A missing path and a directory both end here, so neither one throws.
    if (!QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileDigestError("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    QCryptographicHash md5(QCryptographicHash::Md5);
    // addData(QIODevice*) reads in pieces, so a large file never sits in memory whole.
    if (!md5.addData(&file) || file.error() != QFileDevice::NoError)
        throw FileDigestError("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return md5.result().toHex().toUpper().toStdString();
}
