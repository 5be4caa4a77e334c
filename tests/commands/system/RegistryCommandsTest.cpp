// The registry commands over a real store file in a temporary folder.

#include "support/DeliveredValue.h"
#include "bridge/ScriptBridge.h"
#include "commands/registry/RegistryCommands.h"
#include "doubles/RecordingScriptTarget.h"
#include "platform/registry/RegistryStore.h"
#include "support/FileModes.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <tuple>

using test_support::gbk;

namespace {

class RegistryCommandsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string storePath = dir.filePath("registry.db").toStdString();
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    RegistryCommands commands{bridge, storePath};

    // Sends one registry message and returns what the page's variable got.
    QString send(void (RegistryCommands::*command)(const ConsoleMessage&), const std::string& lines)
    {
        return send(commands, command, lines);
    }
    QString send(RegistryCommands& to, void (RegistryCommands::*command)(const ConsoleMessage&),
                 const std::string& lines)
    {
        target.scripts.clear();
        (to.*command)(ConsoleMessage{lines + "return=got([val])\r\n"});
        const auto d = delivered::read(target.scripts);
        EXPECT_TRUE(d.has_value()) << lines;
        if (!d)
            return QStringLiteral("<no delivery>");
        EXPECT_EQ(d->callback, QStringLiteral("got(qv_temp_var)"));
        return d->value;
    }
    QString write(const std::string& key, const std::string& name, const std::string& val)
    {
        return send(&RegistryCommands::write,
                    "cmd=reg_Write\r\nkey=" + key + "\r\nname=" + name + "\r\nval=" + val + "\r\n");
    }
    QString read(const std::string& key, const std::string& name)
    {
        return send(&RegistryCommands::read, "cmd=reg_Read\r\nkey=" + key + "\r\nname=" + name + "\r\n");
    }
    QString del(const std::string& key, const std::string& name)
    {
        return send(&RegistryCommands::deleteValue, "cmd=reg_Del\r\nkey=" + key + "\r\nname=" + name + "\r\n");
    }
    QString delKey(const std::string& key, const std::string& subKey)
    {
        return send(&RegistryCommands::deleteKey, "cmd=reg_DelKey\r\nkey=" + key + "\r\nsub_key=" + subKey + "\r\n");
    }
};

}  // namespace

TEST_F(RegistryCommandsTest, WriteCreatesTheKeyPathAndReadGivesTheValueBack)
{
    EXPECT_EQ(write("SOFTWARE\\Quillmoor\\Till", "terminal", "07"), QStringLiteral("1"));
    EXPECT_EQ(read("SOFTWARE\\Quillmoor\\Till", "terminal"), QStringLiteral("07"));
    EXPECT_EQ(read("\\software\\QUILLMOOR\\till", "TERMINAL"), QStringLiteral("07"));      // any case, leading "\"
    EXPECT_EQ(write("software\\quillmoor\\till", "Terminal", "08"), QStringLiteral("1"));  // the same value
    EXPECT_EQ(read("SOFTWARE\\Quillmoor\\Till", "terminal"), QStringLiteral("08"));
    EXPECT_EQ(read("SOFTWARE\\Quillmoor", ""), QString());  // the parent exists, empty
    EXPECT_EQ(write(gbk("SOFTWARE\\收银"), gbk("名称"), gbk("一号机")), QStringLiteral("1"));
    EXPECT_EQ(read(gbk("SOFTWARE\\收银"), gbk("名称")), QStringLiteral("一号机"));
}

TEST_F(RegistryCommandsTest, LineBreakCodesInValWriteRealLineBreaks)
{
    EXPECT_EQ(write("SOFTWARE\\Q", "text", "a#13#10b#10#13"), QStringLiteral("1"));
    EXPECT_EQ(read("SOFTWARE\\Q", "text"), QStringLiteral("a\r\nb\n\r"));
    // Only "val" is expanded; a name keeps its text.
    EXPECT_EQ(write("SOFTWARE\\Q", "n#13", "x"), QStringLiteral("1"));
    EXPECT_EQ(read("SOFTWARE\\Q", "n#13"), QStringLiteral("x"));
}

TEST_F(RegistryCommandsTest, ReadOfMissingKeysAndValuesIsEmpty)
{
    EXPECT_EQ(read("SOFTWARE\\Missing", "x"), QString());
    EXPECT_EQ(write("SOFTWARE\\Q", "a", "1"), QStringLiteral("1"));
    EXPECT_EQ(read("SOFTWARE\\Q", "b"), QString());
}

TEST_F(RegistryCommandsTest, ReadGivesStringKindsOnly)
{
    ASSERT_EQ(write("SOFTWARE\\Kinds", "seed", "x"), QStringLiteral("1"));
    auto store = RegistryStore::openForWriting(storePath);
    ASSERT_TRUE(store);
    store->writeValue("SOFTWARE\\Kinds", "expand", RegistryStore::Kind::ExpandString, "%TEMP%\\x");
    store->writeValue("SOFTWARE\\Kinds", "binary", RegistryStore::Kind::Binary, "\x01\x02");
    store.reset();
    EXPECT_EQ(read("SOFTWARE\\Kinds", "expand"), QStringLiteral("%TEMP%\\x"));  // unexpanded
    EXPECT_EQ(read("SOFTWARE\\Kinds", "binary"), QString());
}

TEST_F(RegistryCommandsTest, DelAnswersOneWheneverTheKeyOpens)
{
    ASSERT_EQ(write("SOFTWARE\\Q", "a", "1"), QStringLiteral("1"));
    EXPECT_EQ(del("SOFTWARE\\Q", "A"), QStringLiteral("1"));
    EXPECT_EQ(read("SOFTWARE\\Q", "a"), QString());
    EXPECT_EQ(del("SOFTWARE\\Q", "a"), QStringLiteral("1"));  // no such value
    EXPECT_EQ(del("SOFTWARE\\Nothing", "a"), QString());      // no such key
}

TEST_F(RegistryCommandsTest, DelKeyRemovesTheSubKeyWithEverythingBelowIt)
{
    ASSERT_EQ(write("SOFTWARE\\Shop\\Till\\Deep", "v", "1"), QStringLiteral("1"));
    ASSERT_EQ(write("SOFTWARE\\Shop\\Till", "v", "2"), QStringLiteral("1"));
    ASSERT_EQ(write("SOFTWARE\\Shop\\Tiller", "v", "3"), QStringLiteral("1"));  // shares a prefix, stays
    ASSERT_EQ(write("SOFTWARE\\Shop", "v", "4"), QStringLiteral("1"));

    EXPECT_EQ(delKey("SOFTWARE\\Shop", "TILL"), QStringLiteral("1"));
    EXPECT_EQ(read("SOFTWARE\\Shop\\Till\\Deep", "v"), QString());
    EXPECT_EQ(read("SOFTWARE\\Shop\\Till", "v"), QString());
    EXPECT_EQ(del("SOFTWARE\\Shop\\Till", "v"), QString());  // the key is gone
    EXPECT_EQ(read("SOFTWARE\\Shop\\Tiller", "v"), QStringLiteral("3"));
    EXPECT_EQ(read("SOFTWARE\\Shop", "v"), QStringLiteral("4"));

    EXPECT_EQ(delKey("SOFTWARE\\Shop", "Till"), QStringLiteral("1"));    // no such sub-key
    EXPECT_EQ(delKey("SOFTWARE\\Gone", "Till"), QString());              // no such key
    EXPECT_EQ(delKey("SOFTWARE", "Shop\\Tiller"), QStringLiteral("1"));  // a deeper path
    EXPECT_EQ(read("SOFTWARE\\Shop\\Tiller", "v"), QString());
    EXPECT_EQ(delKey("SOFTWARE", ""), QStringLiteral("1"));  // names no sub-key: nothing goes
    EXPECT_EQ(read("SOFTWARE\\Shop", "v"), QStringLiteral("4"));
}

TEST_F(RegistryCommandsTest, KeyPathsWithEmptyPartsCannotBeOpened)
{
    EXPECT_EQ(write("SOFTWARE\\\\Q", "a", "1"), QString());
    EXPECT_EQ(write("SOFTWARE\\Q\\", "a", "1"), QString());
    EXPECT_EQ(read("SOFTWARE\\\\Q", "a"), QString());
}

TEST_F(RegistryCommandsTest, AStoreThatCannotBeWrittenAnswersEmptyToEveryChange)
{
    ASSERT_EQ(write("SOFTWARE\\Q", "a", "1"), QStringLiteral("1"));
    // The same file opened read-only, which still reads; and a store whose
    // folder cannot be made (a plain file stands where the folder should be).
    ASSERT_TRUE(test_support::writeFile(dir.filePath("plain"), "x"));
    const struct {
        std::string path;
        QString read;
    } cases[] = {
        {"file:" + storePath + "?mode=ro", QStringLiteral("1")},
        {dir.filePath("plain/sub/registry.db").toStdString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RegistryCommands locked{bridge, c.path};
        EXPECT_EQ(send(locked, &RegistryCommands::write, "key=SOFTWARE\\Q\r\nname=a\r\nval=2\r\n"), QString());
        EXPECT_EQ(send(locked, &RegistryCommands::read, "key=SOFTWARE\\Q\r\nname=a\r\n"), c.read);
        EXPECT_EQ(send(locked, &RegistryCommands::deleteValue, "key=SOFTWARE\\Q\r\nname=a\r\n"), QString());
        EXPECT_EQ(send(locked, &RegistryCommands::deleteKey, "key=SOFTWARE\r\nsub_key=Q\r\n"), QString());
    }
    EXPECT_EQ(read("SOFTWARE\\Q", "a"), QStringLiteral("1"));  // untouched
}

// A till user who may only read the store reads it, and a read leaves the
// store's file as it was: no schema, no journal, not even its mode touched.
TEST_F(RegistryCommandsTest, AReadNeedsOnlyTheRightToReadAndChangesNothing)
{
    ASSERT_EQ(write("SOFTWARE\\Q", "a", "1"), QStringLiteral("1"));
    ASSERT_EQ(::chmod(storePath.c_str(), 0440), 0);
    const auto snapshot = [&] {
        struct stat file {};
        EXPECT_EQ(::stat(storePath.c_str(), &file), 0);
        return std::make_tuple(QDir(dir.path()).entryList(QDir::Files), file.st_ino, file.st_size, file.st_mode,
                               file.st_mtim.tv_sec, file.st_mtim.tv_nsec, file.st_ctim.tv_sec, file.st_ctim.tv_nsec);
    };
    const auto before = snapshot();
    for (const std::string& path : {storePath, "file:" + storePath + "?mode=ro", "file:" + storePath + "?mode=rwc",
                                    "file:" + storePath + "?cache=private&mode=rw"}) {
        SCOPED_TRACE(path);
        RegistryCommands reader{bridge, path};
        EXPECT_EQ(send(reader, &RegistryCommands::read, "key=SOFTWARE\\Q\r\nname=a\r\n"), QStringLiteral("1"));
        EXPECT_EQ(send(reader, &RegistryCommands::read, "key=SOFTWARE\\Missing\r\nname=a\r\n"), QString());
    }
    EXPECT_EQ(snapshot(), before);

    // File modes stop no root process; the read-only store itself refuses a change.
    const auto store = RegistryStore::openForReading(storePath);
    ASSERT_TRUE(store);
    EXPECT_THROW(store->writeValue("SOFTWARE\\Q", "a", RegistryStore::Kind::String, "2"), RegistryStore::Failure);
    EXPECT_EQ(store->readString("SOFTWARE\\Q", "a"), std::optional<std::string>("1"));

    // Reading where there is no store makes none.
    const std::string missing = dir.filePath("none/registry.db").toStdString();
    EXPECT_EQ(RegistryStore::openForReading(missing), nullptr);
    RegistryCommands nowhere{bridge, missing};
    EXPECT_EQ(send(nowhere, &RegistryCommands::read, "key=SOFTWARE\\Q\r\nname=a\r\n"), QString());
    EXPECT_FALSE(QDir(dir.filePath("none")).exists());
}

TEST_F(RegistryCommandsTest, SubKeyBeforeKeyIsReadAsTheKey)
{
    // The reading rule finds "key=" inside "sub_key=" when that line comes first.
    ASSERT_EQ(write("A\\B", "v", "1"), QStringLiteral("1"));
    EXPECT_EQ(send(&RegistryCommands::deleteKey, "cmd=reg_DelKey\r\nsub_key=B\r\nkey=A\r\n"), QString());  // key "B"
    EXPECT_EQ(read("A\\B", "v"), QStringLiteral("1"));
}

TEST(RegistryStore, TheConfiguredPathComesFromTheEnvironment)
{
    qunsetenv(RegistryStore::kPathVariable);
    EXPECT_EQ(RegistryStore::configuredPath(), "/var/lib/tillhost/registry.db");
    qputenv(RegistryStore::kPathVariable, "/tmp/elsewhere.db");
    EXPECT_EQ(RegistryStore::configuredPath(), "/tmp/elsewhere.db");
    qunsetenv(RegistryStore::kPathVariable);
}

// The store holds what pages keep there (a card's PIN, say). Every till user
// of the group writes it; others get nothing, not even for a moment, and
// neither do the journal files SQLite makes beside it.
TEST(RegistryStore, ANewStoreAndItsJournalsAreForTheUserAndTheGroupOnly)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("registry.db").toStdString();
    const test_support::ScopedUmask umask(0);
    auto store = RegistryStore::openForWriting(path);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->createKey("SOFTWARE\\Q"));
    store->writeValue("SOFTWARE\\Q", "pin", RegistryStore::Kind::String, "4711");
    EXPECT_EQ(test_support::permissionsOf(path), 0660u);

    // Another program with the store open in WAL mode keeps its journal files there.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    const char* change = "PRAGMA journal_mode=WAL; CREATE TABLE other_program(x); INSERT INTO other_program VALUES(1);";
    EXPECT_EQ(sqlite3_exec(other, change, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    for (const char* journal : {"-wal", "-shm"})
        EXPECT_EQ(test_support::permissionsOf(path + journal), 0660u) << journal;
    sqlite3_close(other);
}

// A store made before (by an older host, by hand) that others could read is
// closed to them as soon as a till opens it; the group keeps what it had.
TEST(RegistryStore, AStoreOthersCouldReadIsClosedToThemWhenOpened)
{
    const struct {
        const char* name;
        mode_t before, after;
        bool asUri;
    } cases[] = {
        {"a store of mode 0644", 0644, 0640, false},
        {"a store of mode 0666", 0666, 0660, false},
        {"a store named by a file: URI", 0664, 0660, true},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::string path = dir.filePath("registry.db").toStdString();
        ASSERT_TRUE(RegistryStore::openForWriting(path)) << c.name;
        ASSERT_EQ(::chmod(path.c_str(), c.before), 0) << c.name;
        EXPECT_TRUE(RegistryStore::openForWriting(c.asUri ? "file:" + path : path)) << c.name;
        EXPECT_EQ(test_support::permissionsOf(path), c.after) << c.name;
    }
}
