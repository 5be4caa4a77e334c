#include "commands/terminal/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell_open {

namespace {

QString programPath(const QString& file)
{
    const QFileInfo info(file);
    if (info.isFile() && info.isExecutable())
        return info.absoluteFilePath();
    if (!file.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(file);
    return {};
}

}  // namespace

void open(const QString& file, const QString& parameters)
{
    if (file.isEmpty())
        return;
    if (const QString program = programPath(file); !program.isEmpty()) {
        QProcess::startDetached(program, QProcess::splitCommand(parameters));
        return;
    }
    const QFileInfo info(file);
    const QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(file);
    QDesktopServices::openUrl(url);
}

}  // namespace shell_open
