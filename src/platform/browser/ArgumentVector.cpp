/*
 * Builds a C-style argument vector from a string list, and turns such a vector back into a list,
 * both with Qt's local file-name encoding.
 */
#include "platform/browser/ArgumentVector.h"

#include <QFile>

ArgumentVector::ArgumentVector(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        bytes_.push_back(QFile::encodeName(argument));
    // The pointers are taken only after every byte array has been stored.
    for (QByteArray& argument : bytes_)
        pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
    count_ = static_cast<int>(bytes_.size());
}

QStringList ArgumentVector::of(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    return arguments;
}
