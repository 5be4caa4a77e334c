// "exec" and "打开文件" split a command line the one way: a program started by
// either sees the same arguments, empty quotes and quoted quotes included.

#include "bridge/ScriptBridge.h"
#include "commands/system/ProcessCommands.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingScriptTarget.h"
#include "platform/desktop/DesktopOpener.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using test_support::readFile;
using test_support::waitUntil;

namespace {

// Fixture that starts a shell-script probe in a temporary folder by two routes and reads back, as
// bracketed text, the arguments the probe received.
class CommandLineAgreementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writes each argument after the first in brackets to the file the first names.
        ASSERT_TRUE(test_support::writeFile(
            probe, "#!/bin/sh\nout=$1; shift\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$out.part\"\n"
                   "mv \"$out.part\" \"$out\"\n"));
        // Owner-only read, write and execute: without the execute bit neither route could start
        // the probe.
        QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Waits up to 20 seconds for the probe's output file, which appears only after the probe's
    // final rename, so a half-written file is never read; "<not started>" makes a failed start
    // show as a mismatch instead of a hang.
    QString argumentsSeenBy(const QString& out)
    {
        if (!waitUntil([&] { return QFile::exists(out); }, std::chrono::seconds(20)))
            return QStringLiteral("<not started>");
        return QString::fromUtf8(readFile(out));
    }

    QString throughExec(const std::string& parameters)
    {
        // The pre-incremented counter gives each call its own output file (exec-1, open-2, …), so
        // one case never reads another case's leftovers.
        const QString out = dir.filePath(QStringLiteral("exec-%1").arg(++runs));
        // Probe, output path and parameters are joined into one command line, leaving the
        // command's own splitting to decide where the parameters divide.
        commands.execute(ConsoleMessage{"cmd=exec\r\ncommand_line=" + probe.toStdString() + " " + out.toStdString() +
                                        " " + parameters + "\r\n"});
        return argumentsSeenBy(out);
    }

    QString throughOpenFile(const std::string& parameters)
    {
        const QString out = dir.filePath(QStringLiteral("open-%1").arg(++runs));
        // The output path leads the parameter string, so the probe receives it as $1 and shifts it
        // away before recording.
        desktop_opener::open(probe, out + " " + QString::fromStdString(parameters));
        return argumentsSeenBy(out);
    }

    QTemporaryDir dir;
    // Declared after dir, so dir already exists when this initialiser runs.
    QString probe = dir.filePath(QStringLiteral("probe"));
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    RecordingDialogs dialogs;
    ProcessCommands commands{bridge, dialogs, dir.path().toStdString() + "/", [] {}};
    int runs = 0;
};

}  // namespace

TEST_F(CommandLineAgreementTest, ExecAndOpenFileGiveTheProgramTheSameArguments)
{
    const struct {
        const char* name;
        const char* parameters;
        const char* seen;
    } cases[] = {
        {"blanks separate and a run of them counts once", "a  b\tc", "[a][b][c]"},
        {"double quotes group blanks into one argument", "\"a b\" c", "[a b][c]"},
        {"empty quotes are an argument of their own", "\"\" x", "[][x]"},
        {"two quotes inside a group are one literal quote", "\"\"\"x\"\"\"", "[\"x\"]"},
        {"a quoted quote in the middle of a group keeps the group going", "\"say \"\"hi\"\" now\"", "[say \"hi\" now]"},
        {"four quotes are one literal quote", "\"\"\"\"", "[\"]"},
        {"empty quotes inside a word add nothing", "a\"\"b", "[ab]"},
        {"a group joins the text next to it", "a\"b c\"d", "[ab cd]"},
        {"a group left open runs to the end", "x \"a b", "[x][a b]"},
        {"backslashes are ordinary characters", "a\\\"b c\" \\\\", "[a\\b c][\\\\]"},
    };
    // Each case goes through both routes and must give the same text; for example "a  b\tc" yields
    // [a][b][c] from each.
    for (const auto& c : cases) {
        EXPECT_EQ(throughExec(c.parameters), QString::fromUtf8(c.seen)) << "exec: " << c.name;
        EXPECT_EQ(throughOpenFile(c.parameters), QString::fromUtf8(c.seen)) << "打开文件: " << c.name;
    }
}
