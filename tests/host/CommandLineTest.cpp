// The host's --version and --help, run as the built program without a display.

#include "support/TestSupport.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Removes the variables a Qt program uses to find a display or platform plugin. The run therefore
// shows that these options finish without one.
ProgramRun runHostWithoutDisplay(const QString& argument)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return runBuiltProgram(QStringLiteral("tillhost"), {argument}, environment, 30000);
}

TEST(TheHostsCommandLine, PrintsItsVersionAndExitsWithoutADisplay)
{
    const ProgramRun run = runHostWithoutDisplay(QStringLiteral("--version"));
    EXPECT_EQ(run.exitCode, 0);
    // The output must be exactly the program name, a space, the version and a single newline.
    EXPECT_EQ(run.output, QStringLiteral("tillhost " TILL_VERSION "\n"));
}

TEST(TheHostsCommandLine, PrintsWhatItReadsWritesAndHonoursAndExitsWithoutADisplay)
{
    const ProgramRun run = runHostWithoutDisplay(QStringLiteral("--help"));
    EXPECT_EQ(run.exitCode, 0);
    // Each fragment is looked for separately, so the help text may order them freely. A fragment
    // that is missing is printed on failure.
    for (const char* text :
         {"tillhost " TILL_VERSION, "pos.ini", "调试模式", "配置.ini", "registry.db", "tillhost.log",
          "journalctl --user -u tillhost", "quillmoor/", "Report/<FileID>/", "QTWEBENGINE_DISABLE_SANDBOX",
          "QTWEBENGINE_CHROMIUM_FLAGS", "DISPLAY", "JOURNAL_STREAM", "INVOCATION_ID", "TILLHOST_REGISTRY", "TMPDIR"})
        EXPECT_TRUE(run.output.contains(QString::fromUtf8(text))) << text;
}

}  // namespace
