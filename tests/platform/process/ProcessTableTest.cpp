/*
 * Drives process_table against real child processes running kill_probe. It tests finding processes
 * by executable path, ending the others of the same executable in list order, and reading a
 * process's own arguments. Each test starts its probes through QProcess and ends the ones still
 * running itself.
 */
#include "platform/process/ProcessTable.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString probePath()
{
    // TILL_BINARY_DIR must name the build folder for the probe to be found.
    return QString::fromLocal8Bit(qgetenv("TILL_BINARY_DIR")) + "/tests/platform/process/kill_probe";
}

std::unique_ptr<QProcess> startProbe(const char* mode)
{
    auto p = std::make_unique<QProcess>();
    p->start(probePath(), {mode});
    // A failed start is only recorded, and the process is still returned, so the caller goes on
    // and fails in its own checks.
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
}

}  // namespace

TEST(ProcessTable, FindsProcessesByExecutablePathInListOrder)
{
    auto a = startProbe("sleep");
    auto b = startProbe("sleep");
    // The path is upper-cased to show that the lookup ignores letter case. The pids found must be
    // in ascending order, and pid 0 yields an empty executable path.
    auto found = process_table::processesOfExecutable(probePath().toUpper().toStdString());  // case of letters ignored
    EXPECT_NE(std::find(found.begin(), found.end(), a->processId()), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), b->processId()), found.end());
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    EXPECT_EQ(process_table::executableOf(0), "");
    a->kill();
    b->kill();
    a->waitForFinished();
    b->waitForFinished();
}

TEST(ProcessTable, KillWalksFromTheLastAndStopsAtItself)
{
    auto before = startProbe("sleep");  // listed before the killer: left running
    auto killer = startProbe("kill");
    auto after1 = startProbe("sleep");  // listed after it: ended
    auto after2 = startProbe("sleep");
    // The walk ends the processes listed after the killer and stops at the killer itself. That
    // only holds if the pids rose in start order, which these assertions make sure of first.
    ASSERT_LT(before->processId(), killer->processId());
    ASSERT_LT(killer->processId(), after1->processId());

    killer->write("go\n");
    ASSERT_TRUE(killer->waitForFinished(10000));
    EXPECT_EQ(killer->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(killer->exitCode(), 0);
    EXPECT_TRUE(after1->waitForFinished(5000));
    EXPECT_TRUE(after2->waitForFinished(5000));
    // after1 was ended by a signal, which QProcess reports as a crash, while the killer exited
    // normally with code 0.
    EXPECT_EQ(after1->exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(before->waitForFinished(300));
    EXPECT_EQ(before->state(), QProcess::Running);
    before->kill();
    before->waitForFinished();
}

TEST(ProcessTable, OwnArgumentsKeepEveryArgumentAsGiven)
{
    QProcess probe;
    probe.start(probePath(), {"args", "-style", "two words", "", "中文"});
    ASSERT_TRUE(probe.waitForFinished(5000));
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split('\n');
    // The final empty string comes from splitting after the last newline. The empty argument in
    // the middle must come back as a line of its own.
    const QStringList expected = {probePath(), "args", "-style", "two words", "", "中文", ""};
    EXPECT_EQ(lines, expected);
}
