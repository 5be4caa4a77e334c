/*
 * Checks SettingsFile against real files, each test working on a pos.ini in its own temporary
 * folder. The tests cover reading by the file's rules (quotes, blanks, case, length, duplicates),
 * integers and switches, and writes that create or edit entries in place. They also check that
 * writes refuse line breaks, keep each line's ending, and keep the file's mode, group and owner.
 * Named pipes and writes refused by permissions are covered too; the permission cases run through
 * the settings_probe program as another user. Text that is not ASCII goes through gbk so that it
 * has the bytes the settings file holds.
 */
#include "settings/SettingsFile.h"
#include "support/FileModes.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using test_support::gbk;

namespace {

// The file does not exist until write is called, so a test that never writes starts with a missing
// pos.ini.
struct Fixture {
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("pos.ini").toStdString(); }
    void write(const std::string& content)
    {
        test_support::writeFile(dir.filePath("pos.ini"), QByteArray::fromStdString(content));
    }
    std::string content() const { return test_support::readFile(dir.filePath("pos.ini")).toStdString(); }
};

// A writer on the other end of a named pipe: it waits until the pipe is opened
// for reading, then sends `bytes` and closes, so a reader that waits for the
// end of the file gets this text instead of hanging.
class PipeFeeder {
public:
    // thread_ is declared after path_, so path_ is already built when the thread starts and reads
    // it; swapping the two fields would let feed see an unbuilt string.
    PipeFeeder(std::string path, std::string bytes)
        : path_(std::move(path)), thread_([this, bytes = std::move(bytes)] { feed(bytes); })
    {
    }
    // A blocking open for writing waits for a reader, so without this open the join below would
    // hang whenever the code under test never opened the pipe; the reader is closed only after the
    // join so that the writer's open has a partner.
    ~PipeFeeder()
    {
        // Lets the writer go on even if nothing opened the pipe.
        const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        thread_.join();
        if (reader >= 0)
            ::close(reader);
    }

private:
    void feed(const std::string& bytes)
    {
        // A reader that leaves before the write makes it fail with EPIPE, not end the test.
        sigset_t brokenPipe;
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        // The mask covers only this thread, so the test's own signal handling stays as it was.
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        // Blocks until some reader opens the pipe; a failed open ends the feeder quietly.
        const int fd = ::open(path_.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        ::close(fd);
    }

    std::string path_;
    std::thread thread_;
};

// Gives the whole st_mode, file type bits included, and 0 when lstat fails; callers mask it with
// 07777 or test it with S_ISFIFO.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// A group this process may give its files besides the one they get by
// themselves: any for root, else one of its other groups.
std::optional<gid_t> secondGroup()
{
    // Root may give a file any group, so it uses nogroup when that exists and otherwise the
    // effective gid plus one.
    if (::geteuid() == 0) {
        const group* nogroup = ::getgrnam("nogroup");
        return nogroup ? nogroup->gr_gid : ::getegid() + 1;
    }
    // getgroups returns -1 when there are more than 256 groups, and then the loop does not run and
    // the test is skipped.
    gid_t groups[256];
    const int count = ::getgroups(256, groups);
    for (int i = 0; i < count; ++i) {
        if (groups[i] != ::getegid())
            return groups[i];
    }
    return std::nullopt;
}

}  // namespace

TEST(SettingsFile, ReadsValuesByTheFileRules)
{
    Fixture f;
    // 3000 characters are written, but only the first 2047 are expected back.
    const std::string longValue(3000, 'x');
    f.write(gbk("[系统设置]\r\n") + "url = \"http://shop/pos\" \r\n" +
            "Quoted='a b'\r\nHalf=\"abc\r\nEmpty=\r\n"
            "Long=" +
            longValue + "\r\n[Other]\r\nurl=second\r\n[sys]\r\nKey=first\r\nkey=dup\r\n[SYS]\r\nkey=later\r\n");
    SettingsFile s(f.path());
    const struct {
        std::string section, key, expected;
    } cases[] = {
        {gbk("系统设置"), "url", "http://shop/pos"},  // blanks and quotes dropped
        {gbk("系统设置"), "URL", "http://shop/pos"},  // key case ignored
        {gbk("系统设置"), "quoted", "a b"},
        {gbk("系统设置"), "Half", "\"abc"},  // one quote is no pair
        {gbk("系统设置"), "Empty", ""},
        {gbk("系统设置"), "Long", std::string(2047, 'x')},
        {"other", "url", "second"},
        {"Sys", "KEY", "first"},  // the first of duplicates wins
        {"missing", "url", "default"},
        {gbk("系统设置"), "missing", "default"},
    };
    // Sections and keys are looked up without regard to case, and a missing section or key gives
    // back the default passed in.
    for (const auto& c : cases)
        EXPECT_EQ(s.readText(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
    // A file that does not exist reads as all defaults.
    EXPECT_EQ(SettingsFile(f.dir.filePath("none.ini").toStdString()).readText("a", "b", "d"), "d");
}

TEST(SettingsFile, ReadsIntegersAndSwitches)
{
    // The switch is on exactly when the value parses as a nonzero integer. Words, empty text, a
    // bare 0x, trailing letters and values out of range all give the default 99 and off.
    // 0xFFFFFFFF is taken as its 32-bit pattern, which is -1.
    const struct {
        std::string value;
        int integer;
        bool on;
    } cases[] = {
        {"1", 1, true},  {"-1", -1, true},    {"0x1", 1, true},         {"0X1f", 31, true},
        {"0", 0, false}, {"true", 99, false}, {"", 99, false},          {"0x", 99, false},
        {"+7", 7, true}, {"12a", 99, false},  {"0xFFFFFFFF", -1, true}, {"99999999999", 99, false},
    };
    Fixture f;
    for (const auto& c : cases) {
        // The file is rewritten for each case and read by a fresh SettingsFile, so no case sees
        // the one before it.
        f.write(gbk("[系统设置]\r\n调试模式=") + c.value + "\r\n");
        SettingsFile s(f.path());
        EXPECT_EQ(s.readInteger(gbk("系统设置"), gbk("调试模式"), 99), c.integer) << c.value;
        EXPECT_EQ(s.readBool(gbk("系统设置"), gbk("调试模式"), false), c.on) << c.value;
    }
}

TEST(SettingsFile, WritesCreateFileSectionAndKeyAndAreSeenAtOnce)
{
    Fixture f;
    SettingsFile s(f.path());
    s.writeText(gbk("终端设置"), gbk("终端号"), "007");
    // A file made by a write uses CR LF endings.
    EXPECT_EQ(f.content(), gbk("[终端设置]\r\n终端号=007\r\n"));
    s.writeText("Other", "a", "1");
    s.writeText(gbk("终端设置"), "second", "2");
    s.writeText(gbk("终端设置"), gbk("终端号"), "008");
    // The changed key is replaced where it stands, the new key follows the last key of its
    // section, and the new section goes at the end after a blank line.
    EXPECT_EQ(f.content(), gbk("[终端设置]\r\n终端号=008\r\nsecond=2\r\n\r\n[Other]\r\na=1\r\n"));
    // Another program's change is seen by the next read.
    f.write("[Other]\r\na=changed\r\n");
    // Nothing is cached between calls: each read goes back to the file on disk.
    EXPECT_EQ(s.readText("other", "A", ""), "changed");
}

TEST(SettingsFile, RefusedWriteNamesTheFile)
{
    // The folder cannot be created under /proc, so the write has to fail.
    SettingsFile s("/proc/no-such-dir/pos.ini");
    try {
        s.writeText("a", "b", "c");
        FAIL() << "write should fail";
    } catch (const SettingsWriteError& e) {
        // The exception text names the path that could not be written.
        EXPECT_EQ(std::string(e.what()), gbk("写 /proc/no-such-dir/pos.ini 失败"));
    }
}

TEST(SettingsFile, RefusesEntriesThatWouldSpanLines)
{
    const std::string before = "[s]\r\nk=old\r\n";
    const struct {
        const char* name;
        std::string section, key, value;
    } cases[] = {
        {"a value that starts a line of its own", "s", "k", "\r\nid > /tmp/x #"},
        {"a value that adds a key", "s", "k", "a\r\nb=c"},
        {"a value with a line feed alone", "s", "k", "a\nb=c"},
        {"a value with a carriage return alone", "s", "k", "a\rb=c"},
        {"a key with a line break", "s", "k\r\nb", "c"},
        {"a section with a line break", "s]\r\n[t", "b", "c"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.write(before);
        SettingsFile s(f.path());
        // Each case must throw, leave every byte of the file unchanged and add no key b to section
        // s.
        EXPECT_THROW(s.writeText(c.section, c.key, c.value), SettingsWriteError) << c.name;
        EXPECT_EQ(f.content(), before) << c.name;
        EXPECT_EQ(s.readText("s", "b", "none"), "none") << c.name;
    }
}

TEST(SettingsFile, WritesKeepEveryOtherLineAsItWasAndTheFilesMode)
{
    const struct {
        const char* name;
        std::string before, key, value, after;
    } cases[] = {
        {"a changed key in a file of LF lines", "[s]\na=1\nb=2\n", "a", "9", "[s]\na=9\nb=2\n"},
        {"a new key in a file of LF lines", "[s]\na=1\n\n[t]\nx=1\n", "b", "2", "[s]\na=1\nb=2\n\n[t]\nx=1\n"},
        {"a new section in a file of LF lines", "[t]\nx=1\n", "a", "1", "[t]\nx=1\n\n[s]\na=1\n"},
        {"mixed endings: each line keeps its own, a new one takes the first line's", "[s]\r\na=1\nb=2\r\n", "c", "3",
         "[s]\r\na=1\nb=2\r\nc=3\r\n"},
        {"a changed key keeps its own ending", "[s]\r\na=1\nb=2\r\n", "a", "9", "[s]\r\na=9\nb=2\r\n"},
        {"a last line without an ending gets the file's when a line follows it", "[s]\na=1", "b", "2",
         "[s]\na=1\nb=2\n"},
        {"a last line without an ending stays so when changed", "[s]\na=1", "a", "2", "[s]\na=2"},
        {"a file of one unended line takes CR LF", "[s]", "a", "1", "[s]\r\na=1\r\n"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.write(c.before);
        const QString path = QString::fromStdString(f.path());
        // Sets 0640 before the write, so the check below shows that the write keeps the mode the
        // file already had.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        SettingsFile(f.path()).writeText("s", c.key, c.value);
        EXPECT_EQ(f.content(), c.after) << c.name;
        EXPECT_EQ(modeOf(path) & 07777, 0640u) << c.name;
    }
}

// Settings hold what other users of the machine must not read (the local
// command token); the till's group reads them, as a second till user must.
TEST(SettingsFile, ANewFileIsForTheUserAndTheGroupOnlyWhateverTheUmask)
{
    // For each of these three masks, the new file still comes out as 0640.
    for (const mode_t mask : {mode_t(0), mode_t(002), mode_t(022)}) {
        Fixture f;
        const test_support::ScopedUmask umask(mask);
        SettingsFile(f.path()).writeText("s", "k", "v");
        EXPECT_EQ(f.content(), "[s]\r\nk=v\r\n");
        EXPECT_EQ(test_support::permissionsOf(f.path()), 0640u) << "umask 0" << std::oct << mask;
    }
}

// The new file a write puts in the old one's place would otherwise be the
// writer's, in the writer's own group: a root run would take the file from the
// till user, and the till's group could no longer read it.
TEST(SettingsFile, AReplacedFileKeepsItsModeGroupAndForRootItsOwner)
{
    const std::optional<gid_t> group = secondGroup();
    if (!group)
        GTEST_SKIP() << "needs root or a second group";
    const passwd* nobody = ::getpwnam("nobody");
    // As root the file is handed to nobody, to show that a write by root does not take the file
    // over; otherwise the owner is this process's own.
    const uid_t owner = (::geteuid() == 0 && nobody) ? nobody->pw_uid : ::geteuid();
    Fixture f;
    f.write("[s]\r\nk=1\r\n");
    ASSERT_EQ(::chown(f.path().c_str(), owner, *group), 0);
    ASSERT_EQ(::chmod(f.path().c_str(), 0640), 0);
    SettingsFile(f.path()).writeText("s", "k", "2");
    EXPECT_EQ(f.content(), "[s]\r\nk=2\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(f.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_gid, *group);
    EXPECT_EQ(status.st_uid, owner);
}

TEST(SettingsFile, ANamedPipeReadsAsMissingAndTakesNoWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("pos.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    SettingsFile s(path.toStdString());
    {
        PipeFeeder feeder(path.toStdString(), "[s]\r\nk=from the pipe\r\n");
        // A pipe reads as a missing file, so the default comes back and not the text the feeder
        // sends; the feeder is there so that a reader that did open the pipe would not hang.
        EXPECT_EQ(s.readText("s", "k", "default"), "default");
    }
    {
        PipeFeeder feeder(path.toStdString(), "[s]\r\nk=from the pipe\r\n");
        // A write is refused with SettingsWriteError.
        EXPECT_THROW(s.writeText("s", "k", "v"), SettingsWriteError);
    }
    // The pipe is still a pipe afterwards, not swapped for a regular file.
    EXPECT_TRUE(S_ISFIFO(modeOf(path)));
}

// Root is not held back by file permissions, so each write runs in
// settings_probe as the user "nobody"; the folder and file are set up as root.
TEST(SettingsFile, RefusedWritesLeaveTheFileWhole)
{
    const passwd* nobody = ::getpwnam("nobody");
    // Running the probe as nobody needs setuid, so the test is skipped unless it runs as root and
    // that user exists.
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to set up files of another user";
    const std::string before = "[s]\r\na=1\r\nb=2\r\nc=3\r\n";
    const struct {
        const char* name;
        bool folderIsTheUsers;
        QFile::Permissions fileMode;
    } cases[] = {
        {"a file the user may write but not read", true, QFile::WriteOwner},
        {"a folder the user cannot add a file to, around a file the user may write", false,
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther},
    };
    for (const auto& c : cases) {
        QTemporaryDir top;
        // Others may pass through the top folder but not list it, so nobody can reach the program
        // folder.
        QFile::setPermissions(top.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
        const QString folder = top.filePath("program");
        ASSERT_TRUE(QDir().mkdir(folder));
        // The program folder stays root's unless the case hands it to nobody, and in that case
        // nobody cannot create a file in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther);
        const QString path = folder + "/pos.ini";
        ASSERT_TRUE(test_support::writeFile(path, QByteArray::fromStdString(before)));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        if (c.folderIsTheUsers) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        QFile::setPermissions(path, c.fileMode);

        QProcess probe;
        // The probe's arguments are the user, the group, the path, section s, key d and value 4.
        // It must exit 1, print the failure text for the path and leave the file as it was.
        probe.start(QCoreApplication::applicationDirPath() + "/settings_probe",
                    {QString::number(nobody->pw_uid), QString::number(nobody->pw_gid), path, "s", "d", "4"});
        ASSERT_TRUE(probe.waitForFinished(60000)) << c.name;
        EXPECT_EQ(probe.exitCode(), 1) << c.name;
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("写 %1 失败").arg(path))
            << c.name;
        EXPECT_EQ(test_support::readFile(path).toStdString(), before) << c.name;
    }
}
