#include "platform/process/DetachedProcess.h"

#include "platform/process/CommandLine.h"
#include "platform/process/ProgramLookup.h"

#include <QProcess>
#include <QStringList>

namespace detached_process {

bool StartDetached(const std::string& commandLine, const std::string& programFolder)
{
    const std::vector<std::string> arguments = command_line::Split(commandLine);
    if (arguments.empty())
        return false;
    const std::string program = program_lookup::FindProgram(arguments.front(), programFolder);
    if (program.empty())
        return false;
    QStringList rest;
    for (size_t i = 1; i < arguments.size(); ++i)
        rest << QString::fromStdString(arguments[i]);
    return QProcess::startDetached(QString::fromStdString(program), rest);
}

}  // namespace detached_process
