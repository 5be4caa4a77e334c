/*
 * Routes Qt's messages to one installed LogSink. The sink writes each message as a single line to
 * a size-capped rotating file, or to standard error in journald's priority form or a plain one. A
 * file that cannot be opened or written is dropped for good, and the sink carries on with standard
 * error. A mutex keeps writes, the fallback and destination() apart across threads.
 */
#include "platform/logging/LogSink.h"

#include "platform/logging/RotatingLogFile.h"

#include <QDateTime>
#include <atomic>
#include <unistd.h>

namespace {

std::atomic<LogSink*> installedSink{nullptr};
// Qt's handler from before the first install, put back when the last sink is removed.
QtMessageHandler qtHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // With no sink installed the message is dropped.
    if (LogSink* sink = installedSink.load())
        sink->write(type, context.category ? context.category : "default", message);
}

// syslog priorities, as journald reads them from a "<N>" prefix.
int priorityOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 7;
    case QtInfoMsg: return 6;
    case QtWarningMsg: return 4;
    case QtCriticalMsg: return 3;
    case QtFatalMsg: return 2;
    }
    return 6;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "info";
}

// One message is one line: a line break inside would start a line of its own
// without a priority, and let a value forge a line.
std::string oneLine(const char* category, const QString& message)
{
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    // CR LF is replaced first so it becomes one separator, not two. Example: a, CR LF, b, LF, c in
    // category net gives "net: a | b | c".
    text.replace(QLatin1Char('\n'), QLatin1String(" | "));
    text.replace(QLatin1Char('\r'), QLatin1String(" | "));
    return std::string(category) + ": " + text.toStdString();
}

}  // namespace

bool LogSink::underSystemd()
{
    return !qEnvironmentVariableIsEmpty("JOURNAL_STREAM") || !qEnvironmentVariableIsEmpty("INVOCATION_ID");
}

LogSink::LogSink(const Options& options) : journal_(options.journal)
{
    // In journal mode or with no path, file_ stays null and every line goes to standard error.
    if (journal_ || options.filePath.empty())
        return;
    file_ = std::make_unique<RotatingLogFile>(options.filePath, options.capBytes, options.keptFiles);
    std::string problem;
    if (!file_->open(problem))
        fallBack(problem);
}

LogSink::~LogSink()
{
    // Only while still installed, so a sink already replaced by another does not remove its
    // successor.
    if (installedSink.load() == this)
        install(nullptr);
}

void LogSink::write(QtMsgType type, const char* category, const QString& message)
{
    // Built before the lock is taken, so other threads wait only for the write.
    const std::string text = oneLine(category, message);
    std::lock_guard<std::mutex> guard(lock_);
    if (!file_) {
        writeToStandardError(type, text);
        return;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const std::string line = stamp.toStdString() + " " + levelName(type) + " " + text + "\n";
    // After a failed write the file is dropped and this same line goes to standard error, so it is
    // not lost.
    if (!file_->write(line)) {
        fallBack("a line could not be written");
        writeToStandardError(type, text);
    }
}

void LogSink::writeToStandardError(QtMsgType type, const std::string& text)
{
    if (journal_)
        RotatingLogFile::writeWhole(STDERR_FILENO, "<" + std::to_string(priorityOf(type)) + ">" + text + "\n");
    else
        RotatingLogFile::writeWhole(STDERR_FILENO, std::string("tillhost ") + levelName(type) + " " + text + "\n");
}

// Called with the lock held or from the constructor.
void LogSink::fallBack(const std::string& reason)
{
    // Reads file_'s path, so it must run before the reset below.
    fileProblem_ = "the log file " + file_->path() + " cannot be written (" + reason + ")";
    file_.reset();
    writeToStandardError(QtWarningMsg, "till.host: " + fileProblem_ + "; logging to standard error");
}

QString LogSink::destination() const
{
    std::lock_guard<std::mutex> guard(lock_);
    if (journal_)
        return QStringLiteral("the journal");
    if (file_)
        return QString::fromStdString(file_->path());
    return QStringLiteral("standard error");
}

void LogSink::install(LogSink* sink)
{
    LogSink* previous = installedSink.exchange(sink);
    // Only the change between no sink and some sink touches Qt: switching from one sink to another
    // leaves handleMessage in place.
    if (sink && !previous)
        qtHandler = qInstallMessageHandler(handleMessage);
    else if (!sink && previous)
        qInstallMessageHandler(qtHandler);
}
