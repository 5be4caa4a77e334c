#include "platform/desktop/DesktopOpener.h"

#include "platform/process/CommandLine.h"
#include "platform/process/DetachedProcess.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace desktop_opener {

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
void start(const QString& program, const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{program.toStdString()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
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
        start(program, command_line::Split(parameters.toStdString()));
        return;
    }
    if (const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !handler.isEmpty())
        start(handler, {handlerArgument(file).toStdString()});
}

}  // namespace desktop_opener
