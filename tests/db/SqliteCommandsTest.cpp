// The SQLite commands on real database files in a temporary folder, with the
// replies read back from what the page's variable would hold.

#include "bridge/ScriptBridge.h"
#include "db/SqliteCommands.h"
#include "db/SqliteResultTable.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/DeliveredValue.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using test_support::gbk;

namespace {

// This is the reply for a statement that yields no rows: an empty data array with code 1.
const QString kEmpty = QStringLiteral(R"({"data":[],"code":1,"msg":"success"})");

// Wraps comma-joined row objects, so success(R"({"ID":"5"})") gives
// {"data":[{"ID":"5"}],"code":1,"msg":"success"}.
QString success(const QString& rows) { return R"({"data":[)" + rows + R"(],"code":1,"msg":"success"})"; }

// The commands write their replies as scripts through the bridge into the recording target, and
// the database files live in dir, which is removed along with the fixture.
class SqliteCommandsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    SqliteCommands commands{bridge};

    std::string file(const char* name) { return dir.filePath(name).toStdString(); }

    // Sets a file up behind the commands' back, as another program would.
    static void prepare(const std::string& path, const char* utf8Sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // The error text is printed only if the statement fails, and sqlite3_free accepts null, so
        // the free below runs either way.
        EXPECT_EQ(sqlite3_exec(db, utf8Sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Sends one message (code-page lines) and returns what the page's variable got.
    QString send(void (SqliteCommands::*command)(const ConsoleMessage&), const std::string& lines)
    {
        // Clearing the recorded scripts first means the read below sees only this command's
        // scripts.
        target.scripts.clear();
        (commands.*command)(ConsoleMessage{lines + "variable=v\r\nreturn=got([val])\r\n"});
        const auto d = delivered::read(target.scripts);
        EXPECT_TRUE(d.has_value()) << lines;
        if (!d)
            return QStringLiteral("<no delivery>");
        EXPECT_EQ(d->variable, QStringLiteral("v"));
        // The template got([val]) is expected back with [val] replaced by the variable name.
        EXPECT_EQ(d->callback, QStringLiteral("got(v)"));
        return d->value;
    }
    // A slot of "-" leaves out the Select_DB line altogether, while "" sends it with an empty
    // value; both end up using slot 1.
    static std::string slotLine(const std::string& slot) { return slot == "-" ? "" : "Select_DB=" + slot + "\r\n"; }
    QString create(const std::string& slot, const std::string& path)
    {
        return send(&SqliteCommands::create, "cmd=SQLite_Create\r\n" + slotLine(slot) + "file_name=" + path + "\r\n");
    }
    QString query(const std::string& slot, const std::string& sql)
    {
        return send(&SqliteCommands::getTable, "cmd=SQLite_GetTable\r\n" + slotLine(slot) + "SQL=" + sql + "\r\n");
    }
    QString release(const std::string& slot)
    {
        return send(&SqliteCommands::free, "cmd=SQLite_Free\r\n" + slotLine(slot));
    }
};

}  // namespace

TEST_F(SqliteCommandsTest, ValuesAreRenderedByKindConvertedAndEscaped)
{
    // The rows cover a NULL, a BLOB, quotes with a backslash and CR LF, a character outside the
    // BMP, a tab, and a run of control characters.
    prepare(
        file("shop.db"),
        "CREATE TABLE t(id INTEGER, price REAL, name TEXT, note VARCHAR(20), raw BLOB, amount NUMERIC, paid BOOLEAN);"
        "INSERT INTO t VALUES(5, 1.5, '商品', NULL, x'6869', 12, 1);"
        "INSERT INTO t(id, note) VALUES(6, 'a\"b\\c' || char(13) || char(10) || 'd');"
        "INSERT INTO t(id, name) VALUES(7, 'A😀B');"
        "INSERT INTO t(id, name) VALUES(8, '1' || char(9) || '2');"
        "INSERT INTO t(id, name) VALUES(9, char(0) || char(1) || char(8) || char(12) || char(31) || char(127));");
    ASSERT_EQ(create("1", file("shop.db")), QStringLiteral("1"));

    struct Case {
        const char* sql;  // UTF-8
        QString reply;
    };
    // Column names are upper-cased, so the alias Code becomes CODE while 名称 is unchanged. BLOB
    // x'6869' comes back as its bytes, "hi".
    const Case cases[] = {
        {"select id from t where id=5", success(R"({"ID":"5"})")},
        {"select price from t where id=5", success(R"({"PRICE":"1.5"})")},
        {"select amount, paid, raw from t where id=5", success(R"({"AMOUNT":"12","PAID":"1","RAW":"hi"})")},
        {"select note from t where id=5", success(R"({"NOTE":""})")},  // NULL
        {"select name from t where id=5", success(R"({"NAME":"商品"})")},
        {"select name from t where id=7", success(R"({"NAME":"A?B"})")},  // not in the code page
        // Control characters are escaped as JSON writes them, or the page's parser rejects the whole reply.
        {"select name from t where id=8", success(R"({"NAME":"1\t2"})")},
        {"select name from t where id=9",
         success(QStringLiteral(R"({"NAME":"\u0000\u0001\b\f\u001F)") + QChar(0x7F) + "\"}")},
        {"select 'a' || char(9) || 'b' as \"x\ty\"", success(R"({"X\tY":"a\tb"})")},
        {"select note from t where id=6", success(R"({"NOTE":"a\"b\\c\r\nd"})")},
        {"select id as Code, name as 名称 from t where id=5", success(R"({"CODE":"5","名称":"商品"})")},
        {"select id from t where id > 5 order by id", success(R"({"ID":"6"},{"ID":"7"},{"ID":"8"},{"ID":"9"})")},
        {"select id from t where id = 99", kEmpty},
        // Without a declared type the first row's storage class decides; a NULL there empties the column.
        {"select 2*3 as n, 2.5*2 as f, 'x' || 'y' as s, x'41' as b", success(R"({"N":"6","F":"5","S":"xy","B":"A"})")},
        {"select v from (select NULL as v union all select 3)", success(R"({"V":""},{"V":""})")},
        {"select v from (select 3 as v union all select 'text')", success(R"({"V":"3"},{"V":"0"})")},
    };
    for (const auto& c : cases) {
        // The SQL goes through gbk() because message text arrives in the code page.
        const QString reply = query("1", gbk(c.sql));
        EXPECT_EQ(reply, c.reply) << c.sql;
        QJsonParseError error;
        // Every reply must also parse as JSON, so each escaping case is checked against a real
        // parser.
        QJsonDocument::fromJson(reply.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << c.sql << ": " << error.errorString().toStdString();
    }
}

TEST_F(SqliteCommandsTest, StatementsWithoutRowsAnswerAnEmptyListAndTakeEffect)
{
    ASSERT_EQ(create("-", file("new.db")), QStringLiteral("1"));  // created; no Select_DB means slot 1
    EXPECT_EQ(query("", "create table sale(id INTEGER, amount REAL)"), kEmpty);
    EXPECT_EQ(query("-", "insert into sale values(1, 12.8)"), kEmpty);
    // Only the first of two statements runs.
    EXPECT_EQ(query("1", "insert into sale values(2, 3); insert into sale values(3, 4)"), kEmpty);
    // Only ids 1 and 2 are present, which confirms that the second statement was skipped, and REAL
    // 3 is shown as "3".
    EXPECT_EQ(query("1", "select id, amount from sale"),
              success(R"({"ID":"1","AMOUNT":"12.8"},{"ID":"2","AMOUNT":"3"})"));
}

// Failures answer code -2 with CR-separated lines. "Error executing SQL" marks a statement that
// could not be prepared, "Could not retrieve data" marks one that failed while stepping, and empty
// SQL, which yields no statement at all, gets a message of its own.
TEST_F(SqliteCommandsTest, FailedStatementsAnswerTheStepCodeSqlAndMessage)
{
    prepare(file("a.db"), "CREATE TABLE t(id INTEGER)");
    ASSERT_EQ(create("1", file("a.db")), QStringLiteral("1"));
    EXPECT_EQ(query("1", "select * from tabel"),
              QStringLiteral(R"({"code":-2,"msg":"Error executing SQL\rSQLite error 1: SQL logic error\r)"
                             R"(select * from tabel\rno such table: tabel"})"));
    EXPECT_EQ(query("1", "insert into t values(1, 2)"),
              QStringLiteral(R"({"code":-2,"msg":"Error executing SQL\rSQLite error 1: SQL logic error\r)"
                             R"(insert into t values(1, 2)\rtable t has 1 columns but 2 values were supplied"})"));
    EXPECT_EQ(query("1", ""), QStringLiteral(R"({"code":-2,"msg":"Could not prepare SQL statement"})"));
    // The tab and quote inside the echoed SQL are escaped like any other JSON string content.
    EXPECT_EQ(query("1", "select\t* from tabel"),
              QStringLiteral(R"({"code":-2,"msg":"Error executing SQL\rSQLite error 1: SQL logic error\r)"
                             R"(select\t* from tabel\rno such table: tabel"})"));
    EXPECT_EQ(query("1", "select \"x"),
              QStringLiteral(R"({"code":-2,"msg":"Error executing SQL\rSQLite error 1: )"
                             R"(SQL logic error\rselect \"x\runrecognized token: \"\"x\""})"));
    // A step that fails: the constraint is checked while the statement runs.
    prepare(file("a.db"), "CREATE TABLE u(id INTEGER PRIMARY KEY)");
    // The table was added behind the open connection, and the first insert still succeeds because
    // the commands see it; the second insert repeats the key and fails with error 19.
    EXPECT_EQ(query("1", "insert into u values(1)"), kEmpty);
    EXPECT_EQ(query("1", "insert into u values(1)"),
              QStringLiteral(R"({"code":-2,"msg":"Could not retrieve data\rSQLite error 19: constraint failed\r)"
                             R"(insert into u values(1)\rUNIQUE constraint failed: u.id"})"));

    // A file that is not a database opens; its first query fails.
    ASSERT_TRUE(test_support::writeFile(dir.filePath("text.db"), QByteArray(2048, 'x')));
    EXPECT_EQ(create("2", file("text.db")), QStringLiteral("1"));
    // SQLite reads the file header only when the first statement runs, so the open reports "1" and
    // error 26 comes from this query.
    EXPECT_EQ(query("2", "select * from t"),
              QStringLiteral(R"({"code":-2,"msg":"Error executing SQL\rSQLite error 26: )"
                             R"(file is not a database\rselect * from t\rfile is not a database"})"));
}

TEST_F(SqliteCommandsTest, TwoSlotsHoldTheirOwnFilesUntilFreed)
{
    prepare(file("one.db"), "CREATE TABLE t(n TEXT); INSERT INTO t VALUES('one')");
    prepare(file("two.db"), "CREATE TABLE t(n TEXT); INSERT INTO t VALUES('two')");
    ASSERT_EQ(create("1", file("one.db")), QStringLiteral("1"));
    ASSERT_EQ(create("2", file("two.db")), QStringLiteral("1"));
    // With no Select_DB line the query uses slot 1.
    EXPECT_EQ(query("-", "select n from t"), success(R"({"N":"one"})"));
    EXPECT_EQ(query("2", "select n from t"), success(R"({"N":"two"})"));

    // Freeing a slot answers "1", and later queries on it answer that nothing is open there.
    EXPECT_EQ(release("2"), QStringLiteral("1"));
    EXPECT_EQ(query("2", "select n from t"),
              QStringLiteral(R"({"code":-2,"msg":"Error executing SQL\rno database is open in slot 2"})"));
    EXPECT_EQ(release("2"), QStringLiteral("1"));  // already empty: nothing to do
    EXPECT_EQ(query("1", "select n from t"), success(R"({"N":"one"})"));

    // A file that cannot be opened leaves the slot as it was.
    EXPECT_EQ(create("1", file("missing-folder/x.db")), QStringLiteral("-1"));
    // The failed open just above left one.db in slot 1.
    EXPECT_EQ(query("1", "select n from t"), success(R"({"N":"one"})"));
    // Opening into an occupied slot closes the old database: it can be removed at once.
    EXPECT_EQ(create("1", file("two.db")), QStringLiteral("1"));
    // Slot 1 now reads two.db, which slot 2 had released earlier.
    EXPECT_EQ(query("1", "select n from t"), success(R"({"N":"two"})"));
}

TEST_F(SqliteCommandsTest, EmptyAndUnknownSlotsAnswerFailures)
{
    EXPECT_EQ(query("-", "select 1"),
              QStringLiteral(R"({"code":-2,"msg":"Error executing SQL\rno database is open in slot 1"})"));
    // Slot 3 is rejected, and since no file appears, the slot number is checked before anything is
    // opened.
    EXPECT_EQ(create("3", file("three.db")), QStringLiteral("-1"));
    EXPECT_FALSE(QFile::exists(dir.filePath("three.db")));
    EXPECT_EQ(query("3", "select 1"),
              QStringLiteral(R"({"code":-2,"msg":"Error executing SQL\rno database slot \"3\""})"));
    // Freeing an unknown slot answers "-1", while freeing an empty slot answers "1".
    EXPECT_EQ(release("3"), QStringLiteral("-1"));
}

TEST_F(SqliteCommandsTest, FileNamesInTheCodePageReachTheFileSystemAsUtf8)
{
    const std::string path = file("销售.db");
    // The path is sent in the code page, and the check below finds the file under its UTF-8 name.
    ASSERT_EQ(create("1", gbk(path.c_str())), QStringLiteral("1"));
    EXPECT_EQ(query("1", gbk("create table 销售(名称 TEXT)")), kEmpty);
    EXPECT_EQ(query("1", gbk("insert into 销售 values('可乐')")), kEmpty);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_EQ(query("1", gbk("select * from 销售")), success(R"({"名称":"可乐"})"));
}

TEST_F(SqliteCommandsTest, AnswersEvenWithoutAReturnTemplate)
{
    commands.create(ConsoleMessage{"cmd=SQLite_Create\r\nfile_name=" + file("x.db") + "\r\n"});
    ASSERT_EQ(target.scripts.size(), 2);
    // With no variable or return lines, the value is assigned to qv_temp_var and the second script
    // is empty.
    EXPECT_EQ(target.scripts[0], QStringLiteral("var qv_temp_var=\"1\";"));
    EXPECT_EQ(target.scripts[1], QString());
}

// floatText keeps at most 15 significant digits and writes exponents with a capital E.
// 123456789012345 stays plain while 1e15 becomes 1E15, and 0.00001 stays plain while 1.5e-7
// becomes 1.5E-7. For example, 2/3e-6 rounds to 6.66666666666667E-7.
TEST(SqliteValueText, FloatsShowUpToFifteenSignificantDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.5, "1.5"},
        {100.0, "100"},
        {-2.25, "-2.25"},
        {0.1, "0.1"},
        {0.0, "0"},
        {1.0 / 3, "0.333333333333333"},
        {12.8, "12.8"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {1.5e-7, "1.5E-7"},
        {2.0 / 3 * 1e-6, "6.66666666666667E-7"},
        {99999999999999.9, "99999999999999.9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqliteResultTable::floatText(c.value), c.text) << c.value;
}
