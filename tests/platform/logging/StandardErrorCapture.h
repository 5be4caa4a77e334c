#pragma once
// Standard error sent to a file for as long as the object lives, for tests of
// what the host writes there.

#include <QByteArray>
#include <QTemporaryFile>

class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    QByteArray text();

private:
    QTemporaryFile file_;
    int savedDescriptor_ = -1;
};
