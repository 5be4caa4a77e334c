/*
 * Sends the host's log to tillhost.log in a temporary folder while the object lives, and text()
 * rereads that file from disk.
 */
#include "support/CapturedLog.h"

#include "support/TestSupport.h"

namespace test_support {

CapturedLog::CapturedLog()
{
    LogSink::Options options;
    options.filePath = folder_.filePath(QStringLiteral("tillhost.log")).toStdString();
    sink_ = std::make_unique<LogSink>(options);
    LogSink::install(sink_.get());
}

// The body runs before sink_ is destroyed, so the installed pointer is cleared before the sink it
// points to is freed.
CapturedLog::~CapturedLog() { LogSink::install(nullptr); }

QString CapturedLog::text() const
{
    return QString::fromUtf8(readFile(folder_.filePath(QStringLiteral("tillhost.log"))));
}

}  // namespace test_support
