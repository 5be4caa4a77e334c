#pragma once
// The digest the page sends with a template, to tell whether the till's copy
// is the one it expects.

#include <QString>
#include <stdexcept>
#include <string>

class FileDigestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// MD5 of the file's bytes as 32 upper-case hexadecimal digits; empty when no
// file is there. Throws FileDigestError when the file is there but unreadable.
std::string FileMd5Hex(const QString& path);
