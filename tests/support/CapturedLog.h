#pragma once
// The host's log, sent to a file of a temporary folder while the object lives.

#include "platform/logging/LogSink.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace test_support {

class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Everything logged so far.
    QString text() const;

private:
    QTemporaryDir folder_;
    std::unique_ptr<LogSink> sink_;
};

}  // namespace test_support
