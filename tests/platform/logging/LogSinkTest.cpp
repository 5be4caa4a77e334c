// The log sink: the file beside pos.ini, its rotation, the fall-back when the
// file cannot be written, and journald's form under systemd.

#include "StandardErrorCapture.h"
#include "common/LogCategories.h"
#include "platform/logging/LogSink.h"
#include "support/FileModes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Fixture giving each test its own folder for tillhost.log. TearDown turns debug logging back off,
// so a test that turns it on does not leave it on for the tests that follow.
class TheLogSink : public ::testing::Test {
protected:
    QTemporaryDir folder;

    std::string logPath() const { return folder.filePath(QStringLiteral("tillhost.log")).toStdString(); }

    // Reads the log file itself, or one of its rotated copies when given a suffix such as ".1".
    QByteArray logFile(const QString& suffix = QString()) const
    {
        return readFile(QString::fromStdString(logPath()) + suffix);
    }

    void TearDown() override { log_categories::setDebug(false); }
};

TEST_F(TheLogSink, WritesEachMessageAsOneLineWithItsTimeLevelAndCategory)
{
    LogSink::Options options;
    options.filePath = logPath();
    LogSink sink(options);
    // The qCWarning and qCInfo calls reach the sink only between install(&sink) and
    // install(nullptr). The file is read after the sink has been removed.
    LogSink::install(&sink);
    qCWarning(lcMqtt) << "connection lost";
    qCInfo(lcHost) << "two\nlines\r\nin one";
    LogSink::install(nullptr);

    const QList<QByteArray> lines = logFile().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(" warning till.mqtt: connection lost")) << lines[0].constData();
    EXPECT_TRUE(lines[0].startsWith(QDate::currentDate().toString(Qt::ISODate).toUtf8()));
    // Line breaks inside a message, both \n and \r\n, become " | ", so each message stays on one
    // line of the file.
    EXPECT_TRUE(lines[1].contains("info till.host: two | lines | in one")) << lines[1].constData();
    EXPECT_EQ(sink.destination(), QString::fromStdString(logPath()));
}

TEST_F(TheLogSink, RotatesAtItsCapAndKeepsOnlyTheFilesAskedFor)
{
    LogSink::Options options;
    options.filePath = logPath();
    // With a 400-byte cap and three kept files, 60 timestamped lines come to well over 1200 bytes,
    // so rotation must drop the oldest lines.
    options.capBytes = 400;
    options.keptFiles = 3;
    LogSink sink(options);
    for (int i = 0; i < 60; ++i)
        sink.write(QtInfoMsg, "till.host", QStringLiteral("line %1 of the rotation test").arg(i));

    // The live file, .1 and .2 must each be non-empty and within the cap. No .3 may exist, since
    // only three files are kept.
    for (const QString& suffix : {QString(), QStringLiteral(".1"), QStringLiteral(".2")}) {
        const QByteArray content = logFile(suffix);
        EXPECT_FALSE(content.isEmpty()) << suffix.toStdString();
        EXPECT_LE(content.size(), 400) << suffix.toStdString();
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(logPath()) + QStringLiteral(".3")));
    EXPECT_TRUE(logFile().contains("line 59 of")) << "the newest line is in the file itself";
    EXPECT_FALSE(logFile(QStringLiteral(".2")).contains("line 0 of")) << "the oldest lines are gone";
}

// The log names what the till did; its user and group read it, others do not,
// also when an earlier run or another program left the file open to them.
TEST_F(TheLogSink, TheLogAndItsOlderFilesAreClosedToOthers)
{
    // A umask of 0 keeps the process mask from narrowing the modes, so any narrowing seen here
    // comes from the sink itself. The 0644 file stands for one left open by an earlier run.
    const test_support::ScopedUmask umask(0);
    ASSERT_TRUE(writeFile(QString::fromStdString(logPath()), "a line from before\n"));
    ASSERT_EQ(::chmod(logPath().c_str(), 0644), 0);
    LogSink::Options options;
    options.filePath = logPath();
    options.capBytes = 400;
    options.keptFiles = 3;
    LogSink sink(options);
    // The sink must narrow the file from before to 0640 already on construction, before it writes
    // anything.
    EXPECT_EQ(test_support::permissionsOf(logPath()), 0640u) << "the file left open to others";
    // Until the file from before has become the oldest kept.
    for (int i = 0; i < 100 && !logFile(QStringLiteral(".2")).startsWith("a line from before"); ++i)
        sink.write(QtInfoMsg, "till.host", QStringLiteral("line %1 of the mode test").arg(i));
    // The loop stops after 100 writes. This assertion fails if rotation never moved the old
    // content as far as .2.
    ASSERT_TRUE(logFile(QStringLiteral(".2")).startsWith("a line from before"));
    // The mask 007 keeps only the bits for others. They must be clear on the live file and on the
    // files that rotation made from it.
    for (const char* suffix : {"", ".1", ".2"})
        EXPECT_EQ(test_support::permissionsOf(logPath() + suffix) & 007, 0u) << suffix;
}

// Root writes anywhere a permission would stop it, so the places that cannot
// be written are ones no permission opens.
TEST_F(TheLogSink, FallsBackToStandardErrorWhereTheFileCannotBeWritten)
{
    const std::pair<const char*, std::string> cases[] = {
        {"a read-only file system", "/proc/tillhost.log"},
        {"a folder that is not there", folder.filePath(QStringLiteral("missing/tillhost.log")).toStdString()},
        {"a folder in the file's place", folder.path().toStdString()},
    };
    for (const auto& [name, path] : cases) {
        // A fresh capture, sink and install for each case keeps the standard error of each case
        // apart.
        StandardErrorCapture captured;
        LogSink::Options options;
        options.filePath = path;
        LogSink sink(options);
        LogSink::install(&sink);
        qCWarning(lcDevice) << "drawer failed";
        LogSink::install(nullptr);

        const QByteArray text = captured.text();
        // The fallback first names the path it could not write. It then writes each message to
        // standard error with the prefix tillhost before the level and category.
        EXPECT_TRUE(text.contains(QByteArray("the log file ") + path.c_str() + " cannot be written")) << name;
        EXPECT_TRUE(text.contains("tillhost warning till.device: drawer failed")) << name << text.constData();
        EXPECT_EQ(sink.destination(), QStringLiteral("standard error")) << name;
    }
}

TEST_F(TheLogSink, UnderSystemdWritesJournalPrioritiesToStandardErrorAndNoFile)
{
    // JOURNAL_STREAM is saved here and restored after the sink is removed, so later tests in the
    // same process do not appear to run under systemd.
    const QByteArray saved = qgetenv("JOURNAL_STREAM");
    qputenv("JOURNAL_STREAM", "8:12345");
    ASSERT_TRUE(LogSink::underSystemd());

    StandardErrorCapture captured;
    LogSink::Options options;
    options.filePath = logPath();
    options.journal = LogSink::underSystemd();
    LogSink sink(options);
    LogSink::install(&sink);
    log_categories::setDebug(true);
    qCDebug(lcCommand) << "console command cmd";
    qCInfo(lcHost) << "starting";
    qCWarning(lcBrowser) << "renderer crashed";
    qCCritical(lcPrint) << "no printer";
    LogSink::install(nullptr);
    if (saved.isNull())
        qunsetenv("JOURNAL_STREAM");
    else
        qputenv("JOURNAL_STREAM", saved);

    const QByteArray text = captured.text();
    // The messages carry syslog priorities in angle brackets: debug 7, info 6, warning 4 and
    // critical 3. Each is followed directly by the category, with no time.
    EXPECT_TRUE(text.contains("<7>till.command: console command cmd\n")) << text.constData();
    EXPECT_TRUE(text.contains("<6>till.host: starting\n"));
    EXPECT_TRUE(text.contains("<4>till.browser: renderer crashed\n"));
    EXPECT_TRUE(text.contains("<3>till.print: no printer\n"));
    // With journal set, nothing is created at the configured file path.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(logPath())));
    EXPECT_EQ(sink.destination(), QStringLiteral("the journal"));
}

}  // namespace
