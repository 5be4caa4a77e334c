#include "commands/terminal/ShellOpen.h"

#include "platform/process/DetachedProcess.h"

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

// Started the host's way, not through Qt's, which would pass the browser's
// descriptors and signal mask on to the program.
void start(const QString& program, const QStringList& arguments)
{
    std::vector<std::string> argv{program.toStdString()};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    detached_process::StartProgram(argv.front(), argv);
}

// What the desktop's handler is given: a local file by its path, anything
// else as an address.
QString handlerArgument(const QString& file)
{
    const QFileInfo info(file);
    if (info.exists())
        return info.absoluteFilePath();
    return QUrl::fromUserInput(file).toString(QUrl::FullyEncoded);
}

}  // namespace

void open(const QString& file, const QString& parameters)
{
    if (file.isEmpty())
        return;
    if (const QString program = programPath(file); !program.isEmpty()) {
        start(program, QProcess::splitCommand(parameters));
        return;
    }
    if (const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !handler.isEmpty())
        start(handler, {handlerArgument(file)});
}

}  // namespace shell_open
