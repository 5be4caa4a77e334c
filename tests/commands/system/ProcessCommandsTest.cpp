// "cmd", "exec", "APP_Terminate", "APP_Mutex" and "chdir" against real
// processes, answered through a recording bridge.

#include "support/DeliveredValue.h"
#include "bridge/ScriptBridge.h"
#include "commands/system/ProcessCommands.h"
#include "common/Codec.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using test_support::gbk;
using test_support::waitUntil;

namespace {

// Member order matters: programFolder is built from programDir before commands takes it, and
// startFolder records the folder at construction so TearDown can restore it.
class ProcessCommandsTest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    RecordingDialogs dialogs;
    // Counts calls to the quit callback handed to commands.
    int quits = 0;
    std::string programFolder = programDir.path().toStdString() + "/";
    ProcessCommands commands{bridge, dialogs, programFolder, [this] { ++quits; }};
    QString startFolder = QDir::currentPath();

    // The current folder belongs to the whole process, so a test that changes it would otherwise
    // affect the tests after it.
    void TearDown() override { QDir::setCurrent(startFolder); }

    static ConsoleMessage message(const std::string& ansiText) { return ConsoleMessage{ansiText}; }

    // Runs a command line through "cmd" and returns what the page's variable holds.
    QString runCmd(const std::string& commandLine) { return runCmd(commands, commandLine); }
    // Clearing first makes delivered::read start at scripts[0] with only this call's scripts; the
    // expected callback "got(v)" shows that [val] was replaced by the variable's name.
    QString runCmd(ProcessCommands& with, const std::string& commandLine)
    {
        target.scripts.clear();
        with.runCommandLine(
            message("cmd=cmd\r\ncommand_line=" + commandLine + "\r\nvariable=v\r\nreturn=got([val])\r\n"));
        const auto d = delivered::read(target.scripts);
        EXPECT_TRUE(d.has_value());
        if (!d)
            return QStringLiteral("<no delivery>");
        EXPECT_EQ(d->variable, QStringLiteral("v"));
        EXPECT_EQ(d->callback, QStringLiteral("got(v)"));
        return d->value;
    }

    // Scripts go into the program folder given to commands, so runCmd can start them by bare name.
    void writeScript(const QString& name, const QByteArray& body)
    {
        const QString path = programDir.filePath(name);
        ASSERT_TRUE(test_support::writeFile(path, "#!/bin/sh\n" + body));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

}  // namespace

TEST_F(ProcessCommandsTest, CmdDeliversTheOutputInEscapedForm)
{
    // The page's variable holds the escaped text: backslash-r backslash-n for each line end.
    EXPECT_EQ(runCmd("printf a\\nb\\n"), QStringLiteral("a\\r\\nb\\r\\n"));
    // Quotes and backslashes come out escaped too: the output says "hi" \\ x.
    writeScript("quotes", "printf '%s\\n' 'say \"hi\" \\\\ x'\n");
    // The two backslashes in the output become four in the page's value, and each quote gains one
    // backslash.
    EXPECT_EQ(runCmd("quotes"), QStringLiteral("say \\\"hi\\\" \\\\\\\\ x\\r\\n"));
}

TEST_F(ProcessCommandsTest, CmdCollectsStandardErrorAndNormalisesLineEnds)
{
    // Writes "out\r\n" to standard output, "err\r" to standard error, then "x\n\ny" to standard
    // output.
    writeScript("mixed", "printf 'out\\r\\n'; printf 'err\\r' >&2; printf 'x\\n\\ny'\n");
    // A "\r\n" stays one line end, a lone "\r" or "\n" becomes one, the empty line survives, and
    // the final "y" gains a line end; standard error appears in the order the script wrote it.
    EXPECT_EQ(runCmd("mixed"), QStringLiteral("out\\r\\nerr\\r\\nx\\r\\n\\r\\ny\\r\\n"));
}

TEST_F(ProcessCommandsTest, CmdFailuresAndSilence)
{
    // The value "-1" marks a program that could not be started; a program that starts answers with
    // its output, whatever its exit status.
    const struct {
        const char* commandLine;
        const char* pageValue;
    } cases[] = {
        {"true", ""},  // no output: empty text
        {"/no/such/program", "-1"},
        {"no-such-program-anywhere", "-1"},
        {"cd /", "-1"},  // a shell built-in needs the shell
        {"export A=1", "-1"},
        {"sh -c \"cd / && pwd\"", "/\\r\\n"},  // with the shell it works
        {"false", ""},                         // a failing program gives what it wrote
        {"", "-1"},
    };
    // No shell runs the line, so built-ins such as cd and export are not found, while "sh -c"
    // supplies a shell.
    for (const auto& c : cases)
        EXPECT_EQ(runCmd(c.commandLine), QString::fromUtf8(c.pageValue)) << c.commandLine;
}

// Only-here shows the current folder is still searched when the program folder lacks the name.
TEST_F(ProcessCommandsTest, CmdFindsProgramsInTheProgramFolderFirstThenTheCurrentFolder)
{
    writeScript("which-one", "echo program-folder\n");
    QTemporaryDir current;
    ASSERT_TRUE(test_support::writeFile(current.filePath("which-one"), "#!/bin/sh\necho current-folder\n"));
    QFile::setPermissions(current.filePath("which-one"), QFile::ReadOwner | QFile::ExeOwner);
    ASSERT_TRUE(test_support::writeFile(current.filePath("only-here"), "#!/bin/sh\necho here\n"));
    QFile::setPermissions(current.filePath("only-here"), QFile::ReadOwner | QFile::ExeOwner);
    QDir::setCurrent(current.path());
    EXPECT_EQ(runCmd("which-one"), QStringLiteral("program-folder\\r\\n"));
    EXPECT_EQ(runCmd("only-here"), QStringLiteral("here\\r\\n"));
}

// Found is true only where nobody but the owner or root can write the folder, and its parent is
// not writable by others unless that parent is sticky.
TEST_F(ProcessCommandsTest, CmdLooksInTheProgramAndCurrentFoldersOnlyWhenNoOneElseCanWriteThem)
{
    // Each folder holds a program named like the system's "id"; where it is
    // passed over, the system's own answers.
    const QString planted = QStringLiteral("planted\\r\\n");
    const struct {
        const char* sentence;
        mode_t aboveMode;  // of the folder holding the searched one
        mode_t mode;
        uid_t owner;
        bool found;
    } cases[] = {
        {"a folder only its owner can write", 0755, 0755, geteuid(), true},
        {"a folder its group can write", 0755, 0775, geteuid(), false},
        {"a folder anyone can write", 0755, 0777, geteuid(), false},
        {"a sticky folder anyone can write, as /tmp is", 0755, 01777, geteuid(), false},
        {"a folder owned by another user", 0755, 0755, 65534, false},
        {"a folder owned by root", 0755, 0755, 0, true},
        {"a folder inside one anyone can write", 0777, 0755, geteuid(), false},
        {"a folder inside a sticky one anyone can write", 01777, 0755, geteuid(), true},
    };
    QTemporaryDir base;
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own parent folder (1, 2, …), so one case's modes and owner never
        // affect another's.
        const QString above = base.filePath(QString::number(++n));
        const QString folder = above + "/folder";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(test_support::writeFile(folder + "/id", "#!/bin/sh\necho planted\n"));
        ASSERT_EQ(chmod(QFile::encodeName(folder + "/id").constData(), 0755), 0);
        ASSERT_EQ(chmod(QFile::encodeName(above).constData(), c.aboveMode), 0);
        ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        // Changing the owner to another user, or to root, needs the privilege to do so; without it
        // this assertion stops the test.
        ASSERT_EQ(chown(QFile::encodeName(folder).constData(), c.owner, static_cast<gid_t>(-1)), 0) << c.sentence;

        // A second ProcessCommands whose program folder is the case's folder tests the
        // program-folder search; the fixture's commands, whose program folder has no "id", then
        // test the current-folder search.
        ProcessCommands fromProgramFolder{bridge, dialogs, folder.toStdString() + "/", [] {}};
        const QString asProgramFolder = runCmd(fromProgramFolder, "id");
        QDir::setCurrent(folder);
        const QString asCurrentFolder = runCmd("id");
        // Restored before the checks, so a failed expectation still leaves the process in its
        // starting folder.
        QDir::setCurrent(startFolder);
        for (const QString& value : {asProgramFolder, asCurrentFolder}) {
            // When the planted script is passed over, the system's "id" answers, and its output
            // begins with "uid=".
            if (c.found)
                EXPECT_EQ(value, planted) << c.sentence;
            else
                EXPECT_TRUE(value.startsWith(QStringLiteral("uid="))) << c.sentence << ": " << value.toStdString();
        }
    }
    // A name with a separator is the file the page asked for, wherever it is.
    QDir::setCurrent(base.filePath("3/folder"));
    // Folder 3 is writable by anyone, so the search passed over it, yet a path containing a
    // separator still runs the planted script there.
    EXPECT_EQ(runCmd("./id"), planted);
}

TEST_F(ProcessCommandsTest, CmdRunsInTheCurrentFolderAndPassesQuotedArguments)
{
    QTemporaryDir current;
    QDir::setCurrent(current.path());
    // The value is the current path followed by the escaped line end.
    EXPECT_EQ(runCmd("pwd"), QDir::currentPath() + "\\r\\n");
    EXPECT_EQ(runCmd("printf [%s] \"a b\" c"), QStringLiteral("[a b][c]\\r\\n"));
}

TEST_F(ProcessCommandsTest, CmdConvertsProgramOutputToTheCodePage)
{
    target.scripts.clear();
    // Without a variable line, the answer goes into qv_temp_var; the command line is sent as
    // code-page bytes.
    commands.runCommandLine(message("cmd=cmd\r\ncommand_line=echo " + gbk("收银") + "\r\nreturn=got([val])\r\n"));
    const auto d = delivered::read(target.scripts);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value, QStringLiteral("收银\\r\\n"));
    EXPECT_EQ(d->variable, QStringLiteral("qv_temp_var"));
}

TEST_F(ProcessCommandsTest, CmdOutputOfSeveralMegabytesArrivesWhole)
{
    // 4 MiB on standard output and 1 MiB on standard error, far beyond what a pipe holds.
    writeScript("big", "head -c 4194304 /dev/zero | tr '\\0' 'x'; head -c 1048576 /dev/zero | tr '\\0' 'y' >&2\n");
    const QString value = runCmd("big");
    // 4194304 x's plus 1048576 y's, plus 4 characters for the single escaped line end, makes
    // 5242884.
    ASSERT_EQ(value.size(), 4194304 + 1048576 + 4);
    EXPECT_EQ(value.count('x'), 4194304);
    EXPECT_EQ(value.count('y'), 1048576);
    // Ending in y shows standard error came after standard output and that one line end was added
    // at the end.
    EXPECT_TRUE(value.endsWith(QStringLiteral("y\\r\\n")));
}

TEST_F(ProcessCommandsTest, CmdAnswersEvenWithoutReturn)
{
    // No return line: a delivery is still made, but no callback follows it.
    commands.runCommandLine(message("cmd=cmd\r\ncommand_line=echo x\r\n"));
    const auto d = delivered::read(target.scripts);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value, QStringLiteral("x\\r\\n"));
    EXPECT_EQ(d->callback, QString());
}

TEST_F(ProcessCommandsTest, CmdDoesNotWaitForChildrenThatOutliveTheProgram)
{
    // The program ends at once, leaving a child that holds the pipe for a long time.
    writeScript("leaves-child", "echo started; sleep 30 & echo $!\n");
    // Splitting "started\r\n<pid>\r\n" on the escaped line end leaves three pieces, the last one
    // empty.
    const QStringList lines = runCmd("leaves-child").split(QStringLiteral("\\r\\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("started"));
    const pid_t child = lines[1].toInt();
    ASSERT_GT(child, 1);
    // The answer came while the child still held the pipe: it had not waited for it.
    EXPECT_EQ(kill(child, 0), 0) << "the child had already ended";
    kill(child, SIGTERM);
}

// Show states are matched case-sensitively: only empty, SW_Normal, SW_HIDE and SW_SHOW start the
// program, yet every case answers "1".
TEST_F(ProcessCommandsTest, ExecStartsKnownShowStatesAndAlwaysAnswersOne)
{
    const struct {
        const char* show;
        bool starts;
    } cases[] = {{"", true},        {"SW_Normal", true},    {"SW_HIDE", true},
                 {"SW_SHOW", true}, {"SW_MAXIMIZE", false}, {"sw_hide", false}};
    // Markers are numbered in case order, so started-5 is SW_MAXIMIZE and started-6 is sw_hide.
    int n = 0;
    for (const auto& c : cases) {
        const QString marker = programDir.filePath("started-" + QString::number(++n));
        target.scripts.clear();
        commands.execute(message("cmd=exec\r\ncommand_line=touch " + marker.toStdString() +
                                 "\r\ncommand_show=" + c.show + "\r\nreturn=got([val])\r\n"));
        const auto d = delivered::read(target.scripts);
        ASSERT_TRUE(d) << c.show;
        EXPECT_EQ(d->value, QStringLiteral("1")) << c.show;
        if (c.starts) {
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }, std::chrono::seconds(10))) << c.show;
        }
    }
    // Nothing was started for the unknown states; the started ones are long done by now.
    EXPECT_FALSE(QFile::exists(programDir.filePath("started-5")));
    EXPECT_FALSE(QFile::exists(programDir.filePath("started-6")));
}

TEST_F(ProcessCommandsTest, ExecOfAMissingProgramStillAnswersOne)
{
    // Exec answers "1" without reporting whether the program started.
    commands.execute(message("cmd=exec\r\ncommand_line=/no/such/program\r\nreturn=got([val])\r\n"));
    const auto d = delivered::read(target.scripts);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value, QStringLiteral("1"));
}

TEST_F(ProcessCommandsTest, TerminateQuitsWithoutAnAnswer)
{
    // Terminate takes no message; the only effect checked is one call to the quit callback.
    commands.terminate();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(target.scripts.isEmpty());
}

TEST_F(ProcessCommandsTest, ChdirAnswersTheNewFolderWithoutTrailingSeparator)
{
    QTemporaryDir other;
    // Compared in canonical form, so a temporary folder reached through a symbolic link still
    // matches the answer.
    const QString otherPath = QDir(other.path()).canonicalPath();
    const struct {
        std::string dir;
        QString expected;
    } cases[] = {
        {otherPath.toStdString(), otherPath},
        {"", QDir(programDir.path()).canonicalPath()},  // the program's folder
        {"/", QStringLiteral("/")},                     // the root keeps its separator
        {otherPath.toStdString() + "/", otherPath},
    };
    // Each case changes the process's folder; "" leads to the program folder, and a trailing
    // separator is dropped except on "/".
    for (const auto& c : cases) {
        target.scripts.clear();
        commands.changeFolder(message("cmd=chdir\r\ndir=" + c.dir + "\r\nreturn=got([val])\r\n"));
        const auto d = delivered::read(target.scripts);
        ASSERT_TRUE(d) << c.dir;
        EXPECT_EQ(d->value, c.expected) << c.dir;
        EXPECT_EQ(QDir::currentPath(), c.expected);
    }
}

TEST_F(ProcessCommandsTest, ChdirToAMissingFolderAnswersTheUnchangedFolderThenFails)
{
    QDir::setCurrent(programDir.path());
    const QString before = QDir::currentPath();
    // The answer is delivered before the throw and holds the folder as it was before the attempt.
    EXPECT_ANY_THROW(commands.changeFolder(message("cmd=chdir\r\ndir=/no/such/folder\r\nreturn=got([val])\r\n")));
    const auto d = delivered::read(target.scripts);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value, before);
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(ProcessCommandsTest, ChdirAcceptsCodePageFolderNames)
{
    const QString folder = programDir.filePath(QStringLiteral("收银"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder name is sent as code-page bytes, as a page would send it.
    commands.changeFolder(message("cmd=chdir\r\ndir=" + codec::utf16ToAnsi(folder) + "\r\nreturn=got([val])\r\n"));
    const auto d = delivered::read(target.scripts);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->value, QDir(folder).canonicalPath());
}

namespace {

// Runs mutex_probe, a second process asking for the lock `id`; returns its report.
QString probeMutex(const QString& id)
{
    QProcess probe;
    // The probe executable must sit beside the test executable.
    probe.start(QCoreApplication::applicationDirPath() + "/mutex_probe", {id});
    if (!probe.waitForFinished(20000))
        return QStringLiteral("<probe did not finish>");
    // Trimming removes the newline that puts adds to the report.
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST_F(ProcessCommandsTest, MutexHeldByThisProcessAnswersOneToASecondProcess)
{
    // The process id in the name keeps separate test runs from sharing a lock.
    const QString id = "till-test-" + QString::number(getpid());
    commands.mutex(message("cmd=APP_Mutex\r\nMutex_Id=" + id.toStdString() + "\r\nTip=x\r\nreturn=got([val])\r\n"));
    EXPECT_TRUE(target.scripts.isEmpty());  // the first owner gets nothing
    EXPECT_TRUE(dialogs.messages.empty());

    // Variable v and the Tip come from the probe's own message; the caption and the error icon
    // come from the command itself.
    EXPECT_EQ(probeMutex(id), QStringLiteral("answer=1 callback=got(v) tip=已在运行 caption=系统提示 icon=error"));
}

TEST_F(ProcessCommandsTest, MutexIsFreedWhenItsOwnerEnds)
{
    const QString id = "till-test-ends-" + QString::number(getpid());
    EXPECT_EQ(probeMutex(id), QStringLiteral("none"));
    // Each probe took the lock and then ended, so a second probe finding it free shows the lock
    // went away when its owner ended.
    EXPECT_EQ(probeMutex(id), QStringLiteral("none"));  // the first probe's lock ended with it
    {
        ProcessCommands owner{bridge, dialogs, programFolder, [] {}};
        owner.mutex(message("cmd=APP_Mutex\r\nMutex_Id=" + id.toStdString() + "\r\n"));
        // Only the answer is compared; the rest of the report depends on the probe's own Tip.
        EXPECT_EQ(probeMutex(id).left(8), QStringLiteral("answer=1"));
    }
}

TEST_F(ProcessCommandsTest, MutexAskedTwiceInOneProcessAndItsOptionalParts)
{
    const std::string id = "till-test-twice-" + std::to_string(getpid());
    commands.mutex(message("cmd=APP_Mutex\r\nMutex_Id=" + id + "\r\n"));
    // Without "return" nothing is answered; without "Tip" no box.
    commands.mutex(message("cmd=APP_Mutex\r\nMutex_Id=" + id + "\r\n"));
    EXPECT_TRUE(target.scripts.isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
    // Asked a third time with a Tip, the same process finds its own lock held and shows the box,
    // but still delivers nothing without return.
    commands.mutex(message("cmd=APP_Mutex\r\nMutex_Id=" + id + "\r\nTip=" + gbk("收银台已打开") + "\r\n"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("收银台已打开"));
    EXPECT_TRUE(target.scripts.isEmpty());
    // An empty name asks for nothing.
    commands.mutex(message("cmd=APP_Mutex\r\nMutex_Id=\r\nreturn=got([val])\r\nTip=x\r\n"));
    EXPECT_TRUE(target.scripts.isEmpty());
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(ProcessCommandsTest, MutexNamesOfAnyLengthAndBytes)
{
    // The two names differ only in their last character, so both being taken fresh shows that long
    // names are not cut short into the same lock.
    const std::string longName(300, 'm');
    const std::string otherLongName = std::string(299, 'm') + "n";
    for (const std::string& name : {longName, otherLongName, gbk("收银/台\\1")})
        commands.mutex(message("cmd=APP_Mutex\r\nMutex_Id=" + name + "\r\nreturn=got([val])\r\n"));
    EXPECT_TRUE(target.scripts.isEmpty());
    // Asking again for the first name finds it held, and this time a delivery is made.
    commands.mutex(message("cmd=APP_Mutex\r\nMutex_Id=" + longName + "\r\nreturn=got([val])\r\n"));
    EXPECT_FALSE(target.scripts.isEmpty());
}

TEST_F(ProcessCommandsTest, ProgramsStartedByTheOwnerDoNotKeepItsMutex)
{
    // A till that started a long-running program and then ended must not leave
    // the next till believing it still runs.
    const QString id = "till-test-inherit-" + QString::number(getpid());
    const QString pidFile = programDir.filePath("lingering.pid");
    // The exec makes sleep take over the shell's process id, so the recorded pid is the
    // long-running program's.
    writeScript("lingers", "echo $$ > '" + pidFile.toUtf8() + "'; exec sleep 30\n");
    {
        ProcessCommands owner{bridge, dialogs, programFolder, [] {}};
        owner.mutex(message("cmd=APP_Mutex\r\nMutex_Id=" + id.toStdString() + "\r\n"));
        owner.execute(message("cmd=exec\r\ncommand_line=lingers\r\n"));
        // Waiting for the pid ensures the program ran while the owner still held the lock.
        ASSERT_TRUE(waitUntil([&] { return test_support::readFile(pidFile).trimmed().toInt() > 1; }));
    }
    const pid_t lingering = test_support::readFile(pidFile).trimmed().toInt();
    // The owner is destroyed, but its program still runs; the lock must be free regardless.
    EXPECT_EQ(probeMutex(id), QStringLiteral("none"));
    kill(lingering, SIGTERM);
}
