/*
 * Shared helpers for the test programs: polling while the Qt event loop runs, finding source and
 * fixture files through TILL_SOURCE_DIR, whole-file reads and writes, and running or stopping
 * child processes under time limits. runProgram() and runBuiltProgram() rely on stopProcess(), so
 * a program that overruns its limit is ended before its output is read.
 */
#include "support/TestSupport.h"

#include "common/Codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>

namespace test_support {

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    // Events are processed between checks so the timers, signals and replies that done() depends
    // on can arrive, and one last check is made once the limit has passed.
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QString sourcePath(const QString& relative)
{
    return QString::fromLocal8Bit(qgetenv("TILL_SOURCE_DIR")) + QLatin1Char('/') + relative;
}

QString fixturePath(const QString& name) { return sourcePath(QStringLiteral("tests/fixtures/") + name); }

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Missing parent folders are created first; the result is false when the open fails or the
    // write comes up short.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                      int limitMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(limitMs);
    if (!ended)
        stopProcess(process);
    // -1 stands for a timeout or a crash; otherwise the value is the program's own exit code.
    return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

ProgramRun runBuiltProgram(const QString& name, const QStringList& arguments, const QProcessEnvironment& environment,
                           int limitMs)
{
    return runProgram(qEnvironmentVariable("TILL_BINARY_DIR") + QStringLiteral("/bin/") + name, arguments, environment,
                      limitMs);
}

// The UTF-8 text as converted by codec::utf8ToAnsi.
std::string gbk(const char* utf8) { return codec::utf8ToAnsi(utf8); }

}  // namespace test_support
