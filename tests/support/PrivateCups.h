#pragma once
// A private CUPS scheduler for printing tests: its own config folder and
// socket, and one raw queue whose backend copies each job to a file.
// CUPS_SERVER is pointed at the socket, so call start() before anything in
// the process talks to CUPS.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class PrivateCups {
public:
    PrivateCups() = default;
    ~PrivateCups();

    // Starts the scheduler and adds `queue` as the default (none when empty); false on failure (see error()).
    bool start(const QString& queue);
    QString error() const { return error_; }
    // The jobs the backend received so far, oldest first.
    QStringList capturedJobs() const;
    QString socketPath() const { return dir_.filePath(QStringLiteral("cups.sock")); }

private:
    QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) const;

    QTemporaryDir dir_;
    QProcess cupsd_;
    QString error_;
};
