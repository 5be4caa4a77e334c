/*
 * Builds and runs a throwaway CUPS scheduler inside a temporary folder. start() lays out the
 * folder, links the system's CUPS helper programs, installs a shell backend that writes each job
 * to a file under out/, and writes cups-files.conf and cupsd.conf. It then launches cupsd in the
 * foreground, listening on a socket in that folder, and polls lpstat until the scheduler reports
 * running. When a queue name is given, it adds a queue aimed at the capture backend and makes it
 * the default. run() executes CUPS client tools against the socket, and capturedJobs() lists the
 * finished job files in job-id order.
 */
#include "support/PrivateCups.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace {

// With no arguments the backend reports itself as a device; otherwise it strips "capture:" from
// DEVICE_URI to get the folder, takes the job from the file in argument 6 or from stdin, and
// writes job-<id>.tmp before renaming it, so a finished name never points at a half-written job.
const char* kCaptureBackend = R"(#!/bin/sh
# Copies each job to <folder>/job-<id> for the test that owns the queue.
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Capture"'; exit 0; fi
target="${DEVICE_URI#capture:}"
mkdir -p "$target"
if [ -n "$6" ]; then cat "$6" > "$target/job-$1.tmp"; else cat > "$target/job-$1.tmp"; fi
mv "$target/job-$1.tmp" "$target/job-$1"
exit 0
)";

}  // namespace

PrivateCups::~PrivateCups() { test_support::stopProcess(cupsd_); }

// CUPS_SERVER is set in the child's environment only, and the child's stdout comes back followed
// by its stderr; the exit code, -1 after a timeout or crash, is stored only when asked for.
QString PrivateCups::run(const QString& program, const QStringList& args, int* exitCode) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    const test_support::ProgramRun done = test_support::runProgram(program, args, env, 20000);
    if (exitCode)
        *exitCode = done.exitCode;
    return done.output + done.errors;
}

bool PrivateCups::start(const QString& queue)
{
    const QString d = dir_.path();
    // bin/backend holds the capture backend and out/ receives the jobs it writes.
    for (const char* sub : {"spool", "cache", "state", "log", "bin", "bin/backend", "out"})
        QDir().mkpath(QDir(d).filePath(QLatin1String(sub)));
    // ServerBin points at bin, so the stock helpers are reached through links to /usr/lib/cups,
    // with the capture backend beside them.
    for (const char* sub : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"})
        QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub),
                    QDir(d).filePath(QStringLiteral("bin/") + QLatin1String(sub)));
    const QString backend = QDir(d).filePath(QStringLiteral("bin/backend/capture"));
    test_support::writeFile(backend, kCaptureBackend);
    // Owner-only permissions that include execute, since cupsd runs the backend as a program.
    QFile::setPermissions(backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Copied from the system config into this folder, which cups-files.conf makes the ServerRoot.
    for (const char* f : {"raw.types", "raw.convs"})
        QFile::copy(QStringLiteral("/etc/cups/") + QLatin1String(f), QDir(d).filePath(QLatin1String(f)));
    test_support::writeFile(QDir(d).filePath(QStringLiteral("cups-files.conf")),
                            QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool\nCacheDir %1/cache\n"
                                           "StateDir %1/state\nServerBin %1/bin\nAccessLog %1/log/access_log\n"
                                           "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\nFileDevice Yes\n"
                                           "SystemGroup root\nLogFileGroup root\n")
                                .arg(d)
                                .toUtf8());
    test_support::writeFile(
        QDir(d).filePath(QStringLiteral("cupsd.conf")),
        QStringLiteral("Listen %1\nBrowsing No\nWebInterface No\nLogLevel warn\n"
                       "<Location />\n  Order allow,deny\n  Allow localhost\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            .arg(socketPath())
            .toUtf8());
    // Set in this process as well, so CUPS calls made after this line go to the private scheduler.
    qputenv("CUPS_SERVER", socketPath().toUtf8());
    // -f keeps cupsd in the foreground, so QProcess holds it and stopProcess() can end it; -c and
    // -s name the two config files.
    cupsd_.start(QStringLiteral("cupsd"),
                 {QStringLiteral("-f"), QStringLiteral("-c"), QDir(d).filePath(QStringLiteral("cupsd.conf")),
                  QStringLiteral("-s"), QDir(d).filePath(QStringLiteral("cups-files.conf"))});
    if (!cupsd_.waitForStarted(10000)) {
        error_ = QStringLiteral("cupsd did not start");
        return false;
    }
    // The process can be running before its socket answers, so lpstat -r is polled until it prints
    // "scheduler is running".
    const bool running = test_support::waitUntil(
        [&] {
            return run(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                .contains(QLatin1String("scheduler is running"));
        },
        std::chrono::seconds(15));
    if (!running) {
        error_ = QStringLiteral("scheduler not running: ") + QString::fromUtf8(cupsd_.readAllStandardError());
        return false;
    }
    if (queue.isEmpty())
        return true;
    int rc = 0;
    // The URI scheme picks the capture backend, which strips the scheme back to the out folder; -E
    // enables the queue so it takes jobs.
    const QString out = run(QStringLiteral("lpadmin"),
                            {QStringLiteral("-p"), queue, QStringLiteral("-v"),
                             QStringLiteral("capture:") + QDir(d).filePath(QStringLiteral("out")),
                             QStringLiteral("-E")},
                            &rc);
    if (rc != 0) {
        error_ = QStringLiteral("lpadmin: ") + out;
        return false;
    }
    // Making the queue the default lets tests print without naming it; the result of this call is
    // not checked.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue});
    return true;
}

QStringList PrivateCups::capturedJobs() const
{
    QDir out(dir_.filePath(QStringLiteral("out")));
    // Matches every job-* file, then drops the .tmp ones the backend is still writing.
    QStringList jobs = out.entryList({QStringLiteral("job-*")}, QDir::Files);
    jobs.removeIf([](const QString& name) { return name.endsWith(QLatin1String(".tmp")); });
    // Sorted by the number after "job-", so job-10 follows job-9 instead of falling before job-2
    // as string order would put it.
    std::sort(jobs.begin(), jobs.end(),
              [](const QString& a, const QString& b) { return a.mid(4).toInt() < b.mid(4).toInt(); });
    for (QString& j : jobs)
        j = out.filePath(j);
    return jobs;
}
