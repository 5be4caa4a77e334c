#pragma once
// An argc/argv pair built from a list, kept alive as long as the application
// object that was given it (Qt keeps pointers to both).

#include <QByteArray>
#include <QStringList>
#include <vector>

class ArgumentVector {
public:
    explicit ArgumentVector(const QStringList& arguments);
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    int& count() { return count_; }
    char** values() { return pointers_.data(); }

    // The arguments a program was started with, as Qt would read them.
    static QStringList of(int argc, char** argv);

private:
    std::vector<QByteArray> bytes_;
    std::vector<char*> pointers_;  // ends with a null pointer, as argv does
    int count_ = 0;
};
