#pragma once
// The lines the host logs about itself at start: who and where it is, what
// pos.ini says, and how it runs when that is unsafe. The same warnings are
// shown on the start-up panel, where whoever sets up the till sees them.

#include <QString>
#include <QStringList>

class SettingsFile;

namespace startup_log {

// "tillhost <version> starting: program folder ..., user ... (uid ...), pid ..., log to ...".
void logStart(const QString& programFolder, const QString& logDestination);

// The non-secret keys of pos.ini (addresses masked, secrets as set/not set),
// and the debug lines switched on when 调试模式 asks for them.
void logSettings(const SettingsFile& settings);

struct RunConditions {
    bool root = false;
    bool sandboxVariable = false;  // QTWEBENGINE_DISABLE_SANDBOX is set
    QStringList arguments;         // the application's arguments, Chromium's switches among them

    static RunConditions forThisProcess();
};

struct RunWarning {
    QString logText;
    QString panelText;
};

// Running as root, or with Chromium's sandbox off, lets a page that breaks
// out of its renderer act as that user on the till.
QList<RunWarning> runWarnings(const RunConditions& conditions);

// Logs each warning; gives the panel's texts, one a line.
QString logRunWarnings(const QList<RunWarning>& warnings);

}  // namespace startup_log
