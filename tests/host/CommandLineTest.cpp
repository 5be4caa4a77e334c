// The host's --version and --help, run as the built program without a display.

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct HostRun {
    int exitCode = -1;
    QString output;
};

HostRun runHost(const QString& argument)
{
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    host.setProcessEnvironment(environment);
    host.start(qEnvironmentVariable("TILL_BINARY_DIR") + QStringLiteral("/bin/tillhost"), {argument});
    if (!host.waitForFinished(30000)) {
        host.kill();
        host.waitForFinished(5000);
        return {};
    }
    return {host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -1,
            QString::fromUtf8(host.readAllStandardOutput())};
}

TEST(TheHostsCommandLine, PrintsItsVersionAndExitsWithoutADisplay)
{
    const HostRun run = runHost(QStringLiteral("--version"));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, QStringLiteral("tillhost " TILL_VERSION "\n"));
}

TEST(TheHostsCommandLine, PrintsWhatItReadsWritesAndHonoursAndExitsWithoutADisplay)
{
    const HostRun run = runHost(QStringLiteral("--help"));
    EXPECT_EQ(run.exitCode, 0);
    for (const char* text : {"tillhost " TILL_VERSION, "pos.ini", "调试模式", "配置.ini", "registry.db",
                             "tillhost.log", "journalctl --user -u tillhost", "quillmoor/", "Report/<FileID>/",
                             "QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS", "DISPLAY",
                             "JOURNAL_STREAM", "INVOCATION_ID", "TILLHOST_REGISTRY", "TMPDIR"})
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(text))) << text;
}

}  // namespace
