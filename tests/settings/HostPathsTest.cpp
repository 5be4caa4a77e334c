// The host's temporary folder: where it comes from, and that one other local
// users can reach or plant is refused, against real folders.

#include "settings/HostPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets or removes an environment variable for the life of the object.
class EnvironmentValue {
public:
    // A null value removes the variable, while an empty but non-null one sets it to empty text;
    // the test relies on this difference in the case where TMPDIR is empty.
    EnvironmentValue(const char* name, const QByteArray& value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Restores the variable as it was before: a variable that was set, even to empty text, gets
    // its old value back, and one that was not set is removed.
    ~EnvironmentValue()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool wasSet_;
    QByteArray old_;
};

// The default values, all false and zero, stand for a path that lstat could not read.
struct FolderState {
    bool isFolder = false;
    uid_t owner = 0;
    mode_t mode = 0;
};

// lstat does not follow links, so a link reads as not a folder. The mask keeps the permission bits
// along with setuid, setgid and sticky, so a mode of 041777 becomes 01777.
FolderState stateOf(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {S_ISDIR(status.st_mode), status.st_uid, static_cast<mode_t>(status.st_mode & 07777)};
}

// An ASSERT inside a helper returns only from the helper, and the test goes on after a failed
// chmod.
void setMode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

}  // namespace

// For each way of choosing the folder, the path that comes back ends in one slash, and the folder
// exists, belongs to the effective user and has mode 0700. The own folder is not made beforehand,
// so SystemTempFolder has to create it.
TEST(HostPaths, TempFolderIsTheUsersOwnAndMadeWhenMissing)
{
    QTemporaryDir dir;
    const QByteArray own = QFile::encodeName(dir.filePath("own"));
    const QByteArray runtime = QFile::encodeName(dir.filePath("runtime"));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("runtime")));
    const QByteArray unset;  // null: removed from the environment
    // The per-user path is built from the effective uid, so a uid of 1000 gives
    // /tmp/tillhost-1000/.
    const std::string perUser = "/tmp/tillhost-" + std::to_string(::geteuid()) + "/";
    const struct {
        const char* name;
        QByteArray tmpdir, runtimeDir;
        std::string expected;
    } cases[] = {
        {"TMPDIR when it is set", own, runtime, own.toStdString() + "/"},
        {"TMPDIR given with a trailing slash", own + "/", runtime, own.toStdString() + "/"},
        {"a folder in XDG_RUNTIME_DIR without TMPDIR", unset, runtime, runtime.toStdString() + "/tillhost/"},
        {"a folder in XDG_RUNTIME_DIR when TMPDIR is empty", "", runtime, runtime.toStdString() + "/tillhost/"},
        {"a folder of the user's own in /tmp without either", unset, unset, perUser},
    };
    // Both EnvironmentValue objects live inside the loop body, so both variables are restored
    // after each case. The own folder made by the first case is still there for the trailing-slash
    // case.
    for (const auto& c : cases) {
        EnvironmentValue tmpdir("TMPDIR", c.tmpdir);
        EnvironmentValue runtimeDir("XDG_RUNTIME_DIR", c.runtimeDir);
        // A TMPDIR given with a trailing slash still yields a single slash, so own/ comes back as
        // own/ and not own//.
        EXPECT_EQ(host_paths::SystemTempFolder(), c.expected) << c.name;
        const FolderState made = stateOf(QString::fromStdString(c.expected));
        EXPECT_TRUE(made.isFolder) << c.name;
        EXPECT_EQ(made.owner, ::geteuid()) << c.name;
        EXPECT_EQ(made.mode, 0700u) << c.name;
    }
}

// Each case plants something at run/tillhost in a fresh temporary folder. TMPDIR is removed, so
// the folder comes from XDG_RUNTIME_DIR. SystemTempFolder must throw TempFolderError, and the
// message must name the full path and the expected reason.
TEST(HostPaths, RefusesATempFolderOtherUsersCanReach)
{
    const passwd* nobody = ::getpwnam("nobody");
    const struct {
        const char* name;
        std::function<void(const QString&)> plant;
        const char* reason;
        bool parentExists = true;
    } cases[] = {
        {"a folder everyone may write, like /tmp",
         [](const QString& p) {
             QDir().mkdir(p);
             // Everyone may write here, with the sticky bit set, as on /tmp.
             setMode(p, 01777);
         },
         "lets other users in (mode 1777)"},
        {"a folder the group may enter",
         [](const QString& p) {
             QDir().mkdir(p);
             // The group may read and enter.
             setMode(p, 0750);
         },
         "lets other users in (mode 0750)"},
        {"a folder others may read",
         [](const QString& p) {
             QDir().mkdir(p);
             // Others may read.
             setMode(p, 0704);
         },
         "lets other users in (mode 0704)"},
        {"a folder another user made first",
         [nobody](const QString& p) {
             QDir().mkdir(p);
             setMode(p, 0700);
             // Only the owner is wrong here, since the mode is 0700. Giving the folder to another
             // user needs root privileges.
             ASSERT_EQ(::chown(QFile::encodeName(p).constData(), nobody ? nobody->pw_uid : 65534, 0), 0);
         },
         "belongs to user"},
        {"a link to a folder of the user's own",
         [](const QString& p) {
             QDir().mkdir(p + "-target");
             setMode(p + "-target", 0700);
             // The link points at a 0700 folder of the user's own, yet it is refused because the
             // path itself is a link and not a folder.
             QFile::link(p + "-target", p);
         },
         "is not a folder"},
        {"a file in the folder's place",
         [](const QString& p) {
             QFile f(p);
             // Opening for writing creates an empty regular file, which is closed when f goes out
             // of scope.
             f.open(QIODevice::WriteOnly);
         },
         "is not a folder"},
        {"a folder whose parent is missing", [](const QString&) {}, "cannot create", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString runtime = dir.filePath("run");
        // When parentExists is false the run folder is never made, so making tillhost inside it
        // fails.
        if (c.parentExists)
            QDir().mkdir(runtime);
        c.plant(runtime + "/tillhost");
        EnvironmentValue tmpdir("TMPDIR", QByteArray());
        EnvironmentValue runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        try {
            // The return value does not matter: only whether the call throws is checked.
            host_paths::SystemTempFolder();
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const host_paths::TempFolderError& e) {
            const std::string why = e.what();
            EXPECT_NE(why.find((runtime + "/tillhost").toStdString()), std::string::npos) << c.name << ": " << why;
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        }
    }
}

// The whole program: a refused folder is said on standard error and nothing starts.
TEST(HostPaths, TheHostDoesNotStartOnARefusedTempFolder)
{
    QTemporaryDir dir;
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    // Mode 01777 makes the folder open to everyone, as /tmp is.
    setMode(shared, 01777);
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", shared);
    host.setProcessEnvironment(environment);
    // The binary is found through TILL_BINARY_DIR.
    host.start(QString::fromLocal8Bit(qgetenv("TILL_BINARY_DIR")) + "/bin/tillhost");
    // A host that got past the check would keep running, so not ending within 60 seconds counts as
    // having started. The process is killed and waited for, so it does not outlive the test.
    const bool ended = host.waitForFinished(60000);
    if (!ended) {
        host.kill();
        host.waitForFinished();
    }
    ASSERT_TRUE(ended) << "the host started";
    EXPECT_EQ(host.exitCode(), 1);
    const QString said = QString::fromUtf8(host.readAllStandardError());
    // The host prints the same reason text that SystemTempFolder's error carries, after the
    // folder's path.
    EXPECT_TRUE(said.contains(shared + " lets other users in (mode 1777)")) << said.toStdString();
}
