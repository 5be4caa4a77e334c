#pragma once
// Helpers shared by the tests: temporary folders, bounded waits, fixtures.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <string>

namespace test_support {

// Runs the event loop until `done` is true or the time is up; returns `done()`.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// Path of a file of the source tree, given relative to its top.
QString sourcePath(const QString& relative);

// Path of a file under tests/fixtures.
QString fixturePath(const QString& name);

// Writes bytes to a file, creating folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// Ends a peer the test started: SIGTERM, a bounded wait, then SIGKILL.
void stopProcess(QProcess& process);

// What a program did when run to its end (what it wrote until it was stopped,
// when it did not end within the limit).
struct ProgramRun {
    int exitCode = -1;  // -1: it did not start, crashed or did not end within the limit
    QString output;
    QString errors;
};
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      int limitMs = 60000);

// The same for a program of the build's bin/ folder.
ProgramRun runBuiltProgram(const QString& name, const QStringList& arguments,
                           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                           int limitMs = 60000);

// UTF-8 literal to code page, for expectations.
std::string gbk(const char* utf8);

}  // namespace test_support
