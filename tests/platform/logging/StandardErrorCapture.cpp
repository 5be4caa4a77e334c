/*
 * Points descriptor 2 at a temporary file from construction until destruction, keeping a duplicate
 * of the real descriptor to restore. It flushes stdio before redirecting, reading and restoring.
 */
#include "StandardErrorCapture.h"

#include <cstdio>
#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    file_.open();
    std::fflush(stderr);
    savedDescriptor_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
}

StandardErrorCapture::~StandardErrorCapture()
{
    std::fflush(stderr);
    ::dup2(savedDescriptor_, STDERR_FILENO);
    ::close(savedDescriptor_);
}

QByteArray StandardErrorCapture::text()
{
    std::fflush(stderr);
    QFile copy(file_.fileName());
    copy.open(QIODevice::ReadOnly);
    return copy.readAll();
}
