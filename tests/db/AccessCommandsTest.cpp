// "执行SQL" and "创建ACCESS" through unixODBC and the SQLite3 ODBC driver on
// temporary database files, with the events read back as the scripts the page
// would run.

#include "PrivateOdbcDrivers.h"
#include "bridge/ScriptBridge.h"
#include "db/AccessCommands.h"
#include "db/AccessSqlConversion.h"
#include "doubles/RecordingScriptTarget.h"
#include "platform/odbc/WindowsConnectionForms.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using test_support::gbk;

namespace {

// The scripts the page would run: the return template ev([val]) with [val] replaced by each event
// object. Its code field tells success, failure and the end of a statement apart.
const QString kConnected = QStringLiteral(R"(ev({event:"Connected",code:1,msg:"连接成功！"}))");
const QString kConnectionFailed = QStringLiteral(R"(ev({event:"Connected",code:-1,msg:"连接失败！"}))");
const QString kStatementFailed = QStringLiteral(R"(ev({event:"SQL",code:-1,msg:"SQL执行失败！"}))");
const QString kEnd = QStringLiteral(R"(ev({event:"SQL",code:2,msg:"SQL执行结束"}))");
const QString kFileExists = QStringLiteral(R"(ev({event:"CreateOleObject",code:-1,msg:"文件已存在"}))");
const QString kFileCreated = QStringLiteral(R"(ev({event:"CreateOleObject",code:1,msg:"创建成功！"}))");
const QString kCreationFailed = QStringLiteral(R"(ev({event:"CreateOleObject",code:-2,msg:"对象创建失败"}))");

QString row(const QString& object) { return R"(ev({event:"SQL",code:1,msg:"SQL执行中",data:)" + object + "})"; }

// Members are built in declaration order: dir before the paths that use it, and target before the
// bridge and commands that write to it.
class AccessCommandsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    AccessCommands commands{bridge};
    // Not one of the till's own file names, so convert=1 rewrites statements run against it.
    std::string database = dir.filePath("till.sdb").toStdString();
    std::string sqliteString = "Driver=SQLite3;Database=" + database;

    void SetUp() override
    {
        test_support::usePrivateOdbcDrivers();
        commands.createConnection();
        // Row 1 has a NULL note. Row 2 has a quote in its name and CR LF in its note, for the
        // escaping tests.
        direct("CREATE TABLE goods(id INTEGER, name TEXT, note TEXT, d TEXT);"
               "INSERT INTO goods VALUES(1, '可乐', NULL, '2023-01-01');"
               "INSERT INTO goods VALUES(2, 'a\"b', 'x' || char(13) || char(10) || 'y', '2023-02-01');");
    }

    // Reads or changes the database behind the commands' back; the first column of each row, as UTF-8.
    QStringList direct(const std::string& sql, const std::string& path = {})
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((path.empty() ? database : path).c_str(), &db), SQLITE_OK);
        QStringList rows;
        // Every statement in sql runs. Errors from the statements are not checked, only the open.
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int, char** values, char**) {
                // Only the first column is kept, and a NULL there reads as "<null>".
                static_cast<QStringList*>(out)->append(QString::fromUtf8(values[0] ? values[0] : "<null>"));
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        return rows;
    }

    // Sends "执行SQL" with the lines given (code page) and returns the scripts it ran.
    QStringList run(const std::string& lines, bool* ranQuery = nullptr)
    {
        // Cleared first, so the returned list holds only this command's scripts.
        target.scripts.clear();
        // The command line is converted to the code page, like the rest of the message. The result
        // tells whether a statement actually ran; ranQuery receives it when given.
        const bool ran = commands.runStatement(ConsoleMessage{"cmd=" + gbk("执行SQL") + "\r\n" + lines});
        if (ranQuery)
            *ranQuery = ran;
        return target.scripts;
    }
    QStringList query(const std::string& sql, const std::string& convert = "", const std::string& connection = {})
    {
        // The convert line is left out entirely when no value is given.
        return run("connectionString=" + (connection.empty() ? sqliteString : connection) +
                   "\r\nreturn=ev([val])\r\nSQL=" + sql + "\r\n" +
                   (convert.empty() ? "" : "convert=" + convert + "\r\n"));
    }
    QStringList create(const std::string& name, const std::string& identifier, const std::string& connection)
    {
        target.scripts.clear();
        commands.createDatabase(ConsoleMessage{"cmd=" + gbk("创建ACCESS") + "\r\ndb_name=" + name +
                                               "\r\ndb_oleobject_name=" + identifier +
                                               "\r\nconnectionString=" + connection + "\r\nreturn=ev([val])\r\n"});
        return target.scripts;
    }
};

}  // namespace

// Either missing key stops the command before it connects: no script runs and no statement is
// reported as run.
TEST_F(AccessCommandsTest, NothingHappensWithoutReturnOrConnectionString)
{
    bool ran = true;
    EXPECT_TRUE(run("connectionString=" + sqliteString + "\r\nSQL=select 1\r\n", &ran).isEmpty());
    EXPECT_FALSE(ran);
    EXPECT_TRUE(run("return=ev([val])\r\nSQL=select 1\r\n", &ran).isEmpty());
    EXPECT_FALSE(ran);
}

// An empty SQL line still connects and reports it, but runs nothing.
TEST_F(AccessCommandsTest, AnEmptyStatementOnlyConnects)
{
    bool ran = true;
    EXPECT_EQ(run("connectionString=" + sqliteString + "\r\nreturn=ev([val])\r\nSQL=\r\n", &ran),
              QStringList{kConnected});
    EXPECT_FALSE(ran);
}

// Values arrive as quoted strings, with NULL as empty text, names become bare keys, and ROW_ID
// counts rows from 1. A query with no rows gives only the connected and end events.
TEST_F(AccessCommandsTest, RowsArriveOneEventEachWithEscapedValuesAndRowNumbers)
{
    bool ran = false;
    const QStringList events = run("connectionString=" + sqliteString +
                                       "\r\nreturn=ev([val])\r\nSQL=select id, name, note from goods order by id\r\n",
                                   &ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(events, (QStringList{kConnected, row(R"({id:"1",name:"可乐",note:"",ROW_ID:1})"),
                                   row(R"({id:"2",name:"a\"b",note:"x\r\ny",ROW_ID:2})"), kEnd}));
    EXPECT_EQ(query("select id from goods where id > 5"), (QStringList{kConnected, kEnd}));
}

TEST_F(AccessCommandsTest, NamesThatAreNoIdentifiersAreQuotedAndLongValuesArriveWhole)
{
    // count(*), a Chinese name and a name holding a quote are not identifiers, so they are quoted;
    // _x1 is one and stays bare.
    EXPECT_EQ(query(gbk("select count(*), 1 as 单价, 2 as \"a\"\"b\", 3 as _x1 from goods")),
              (QStringList{kConnected, row(R"x({"count(*)":"2","单价":"1","a\"b":"2",_x1:"3",ROW_ID:1})x"), kEnd}));
    // Control characters in names and values are escaped as JSON writes them.
    EXPECT_EQ(query("select 'a' || char(9) || 'b' as t, char(1) || char(31) as \"c\td\""),
              (QStringList{kConnected, row(R"({t:"a\tb","c\td":"\u0001\u001F",ROW_ID:1})"), kEnd}));
    // The hex of 6000 zero bytes is 12000 characters, which must arrive whole in one row event.
    const QStringList events = query("select hex(zeroblob(6000)) as h, 'tail' as t");
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[1], row("{h:\"" + QString(12000, '0') + "\",t:\"tail\",ROW_ID:1}"));
}

// A statement that returns no rows is reported as failed. Yet the insert reaches the database, and
// the end event still follows.
TEST_F(AccessCommandsTest, AStatementWithoutAResultSetReportsFailureYetTakesEffect)
{
    bool ran = false;
    EXPECT_EQ(run("connectionString=" + sqliteString +
                      "\r\nreturn=ev([val])\r\nSQL=" + gbk("insert into goods(id, name) values(3, '面包')") + "\r\n",
                  &ran),
              (QStringList{kConnected, kStatementFailed, kEnd}));
    EXPECT_TRUE(ran);
    EXPECT_EQ(direct("select name from goods where id = 3"), QStringList{"面包"});
    EXPECT_EQ(query("select * from no_such_table"), (QStringList{kConnected, kStatementFailed, kEnd}));
}

TEST_F(AccessCommandsTest, LineBreakCodesReachTheDatabaseAsLineBreaks)
{
    // #13#10 becomes CR LF both between SQL words and inside a literal, so the stored name holds a
    // real line break.
    EXPECT_EQ(query("insert into goods(id, name)#13#10values(4, 'a#13#10b')"),
              (QStringList{kConnected, kStatementFailed, kEnd}));
    EXPECT_EQ(direct("select name from goods where id = 4"), QStringList{"a\r\nb"});
}

TEST_F(AccessCommandsTest, ConnectionsThatNoDriverServesFail)
{
    struct Case {
        std::string connection;
        QStringList events;
    };
    // A file that does not exist, so the Jet form cannot connect to it.
    const std::string missingMdb = dir.filePath("missing.mdb").toStdString();
    const Case cases[] = {
        // The forms of Windows pages that have a driver here.
        {"Provider=MSDASQL.1;Persist Security Info=False;Driver={SQLite3 ODBC Driver};Database=" + database,
         {kConnected, row(R"({n:"2",ROW_ID:1})"), kEnd}},
        {"DRIVER=SQLite3 ODBC Driver;Database=" + database, {kConnected, row(R"({n:"2",ROW_ID:1})"), kEnd}},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + missingMdb, {kConnectionFailed}},
        {"Provider=SQLOLEDB;Data Source=server;Initial Catalog=shop", {kConnectionFailed}},
        {"Driver={No Such Driver};Database=" + database, {kConnectionFailed}},
    };
    for (const auto& c : cases) {
        bool ran = true;
        EXPECT_EQ(
            run("connectionString=" + c.connection + "\r\nreturn=ev([val])\r\nSQL=select count(*) as n from goods\r\n",
                &ran),
            c.events)
            << c.connection;
        // Only a failed connection gives a single event, and then no statement counts as run.
        EXPECT_EQ(ran, c.events.size() > 1) << c.connection;
    }
}

TEST_F(AccessCommandsTest, ConvertRewritesAccessDatesAndDeletesExceptForTheTillsOwnFiles)
{
    // Access date marks: only converted text runs on SQLite.
    EXPECT_EQ(query("select id from goods where d=#2023-01-01#", "1"),
              (QStringList{kConnected, row(R"({id:"1",ROW_ID:1})"), kEnd}));
    EXPECT_EQ(query("select id from goods where d=#2023-01-01#"), (QStringList{kConnected, kStatementFailed, kEnd}));
    EXPECT_EQ(query("select '%~%' as mark", "1"), (QStringList{kConnected, row(R"({mark:"#",ROW_ID:1})"), kEnd}));

    // The till's own files keep their dialect; "%~%" still becomes "#".
    const std::string own = dir.filePath("sp.sdb").toStdString();
    direct("CREATE TABLE t(d TEXT); INSERT INTO t VALUES('2023-01-01')", own);
    const std::string ownString = "Driver=SQLite3;Database=" + own;
    EXPECT_EQ(query("select d from t where d=#2023-01-01#", "1", ownString),
              (QStringList{kConnected, kStatementFailed, kEnd}));
    EXPECT_EQ(query("select d from t where d='2023-01-01' and '%~%'='#'", "1", ownString),
              (QStringList{kConnected, row(R"({d:"2023-01-01",ROW_ID:1})"), kEnd}));

    // DELETE * is rewritten to plain DELETE. The events are not checked here, only that every row
    // is gone.
    query("DELETE * FROM goods", "1");
    EXPECT_EQ(direct("select count(*) from goods"), QStringList{"0"});
}

TEST_F(AccessCommandsTest, RowsAreSentAsTheyAreReadWithEventsRunningBeforeEach)
{
    // Adds ids 3 to 50, so the query yields 50 rows, which makes 52 events with connected and end.
    direct("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
           "INSERT INTO goods(id, name) SELECT i, 'item' || i FROM n");
    QList<qsizetype> scriptsAtPump;
    // Each pump records how many scripts had run. The counts show that a pump comes before each
    // row is sent.
    target.onPump = [&] { scriptsAtPump.append(target.scripts.size()); };
    const QStringList events = query("select id from goods order by id");
    ASSERT_EQ(events.size(), 52);
    ASSERT_EQ(scriptsAtPump.size(), 50);
    for (qsizetype i = 0; i < scriptsAtPump.size(); ++i)
        EXPECT_EQ(scriptsAtPump[i], 1 + i);  // "connected" and the rows before this one
    EXPECT_EQ(events[50], row(R"({id:"50",ROW_ID:50})"));
}

TEST_F(AccessCommandsTest, AnotherStatementAmongTheRowsEndsTheFirstOnesRows)
{
    int pumps = 0;
    // At the second pump, before row 2 is sent, a second statement starts. onPump is cleared first
    // so that the second statement's own pumps do not re-enter.
    target.onPump = [&] {
        if (++pumps == 2) {
            target.onPump = nullptr;
            commands.runStatement(ConsoleMessage{"connectionString=" + sqliteString +
                                                 "\r\nreturn=other([val])\r\nSQL=select 7 as n\r\n"});
        }
    };
    const QStringList events = query("select id from goods order by id");
    // The first statement stops after row 1. The second runs whole with its own return template,
    // and the first still closes with its end event.
    EXPECT_EQ(events, (QStringList{kConnected, row(R"({id:"1",ROW_ID:1})"),
                                   R"(other({event:"Connected",code:1,msg:"连接成功！"}))",
                                   R"(other({event:"SQL",code:1,msg:"SQL执行中",data:{n:"7",ROW_ID:1}}))",
                                   R"(other({event:"SQL",code:2,msg:"SQL执行结束"}))", kEnd}));
}

TEST_F(AccessCommandsTest, CreatingADatabaseTestsTheNameAndAsksTheNamedObject)
{
    const std::string fresh = dir.filePath("new.sdb").toStdString();
    const std::string freshString = "Driver={SQLite3 ODBC Driver};Database=" + fresh;
    // The db_name already exists, so nothing is created, not even the file the connection string
    // names.
    EXPECT_EQ(create(database, "ADOX.Catalog", freshString), QStringList{kFileExists});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(fresh)));
    // An unknown object name fails, and so does the Jet connection form. Neither leaves the file
    // behind.
    EXPECT_EQ(create(fresh, "Some.Unknown", freshString), QStringList{kCreationFailed});
    EXPECT_EQ(create(fresh, "ADOX.Catalog",
                     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.filePath("x.mdb").toStdString()),
              QStringList{kCreationFailed});
    EXPECT_FALSE(QFile::exists(QString::fromStdString(fresh)));

    EXPECT_EQ(create(fresh, "ADOX.Catalog", freshString), QStringList{kFileCreated});
    EXPECT_TRUE(QFile::exists(QString::fromStdString(fresh)));
    // The new database accepts statements. create table returns no rows, so it is reported as
    // failed.
    EXPECT_EQ(query("create table t(a)", "", freshString), (QStringList{kConnected, kStatementFailed, kEnd}));
    // The name tested is "db_name"; the database made is the one the string describes, never an old one.
    EXPECT_EQ(create(dir.filePath("other.sdb").toStdString(), "adox.catalog", freshString),
              QStringList{kCreationFailed});
}

TEST(AccessSqlConversion, RewritesAsPagesExpect)
{
    struct Case {
        const char* sql;
        const char* connection;
        const char* converted;
    };
    // When a statement has a date mark, every # becomes a quote, even inside a literal: '#1' turns
    // into ''1'. Without a date mark, # stays. DELETE * loses only the star. sp.sdb, data.sdb and
    // Tprint.sdb keep the dialect apart from %~%, even without a Database= key. The names are
    // matched by case, so DATA.SDB is converted.
    const Case cases[] = {
        {"select * from t where d=#2023-01-01#", "Database=/x/shop.sdb", "select * from t where d='2023-01-01'"},
        {"select * from t where d=#2023-01-01#", "Database=/x/sp.sdb", "select * from t where d=#2023-01-01#"},
        {"select * from t where d in (#2023-01-01#)", "", "select * from t where d in ('2023-01-01')"},
        {"select '#1' from t where d<#2023-01-01#", "", "select ''1' from t where d<'2023-01-01'"},
        {"select '#1' from t", "", "select '#1' from t"},  // no date mark: "#" stays
        // "delete *" becomes "delete ", so the blank after the star stays.
        {"DELETE * FROM t", "Database=/x/shop.sdb", "DELETE  FROM t"},
        {"delete * from t; Delete * from u", "", "delete  from t; Delete  from u"},
        {"DELETE * FROM t", "Database=/x/data.sdb", "DELETE * FROM t"},
        {"DELETE * FROM t", "Database=/x/DATA.SDB", "DELETE  FROM t"},  // the names are case-sensitive
        {"select '%~%' from t where a=#1#", "", "select '#' from t where a='1'"},
        {"select '%~%' from t where a=#1#", "Tprint.sdb", "select '#' from t where a=#1#"},
        {"select '商品#' from t where d=#1#", "", "select '商品'' from t where d='1'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertAccessSql(gbk(c.sql), c.connection), gbk(c.converted)) << c.sql << " / " << c.connection;
}

TEST(WindowsConnectionForms, TranslatesWhatHasADriverHereAndKeepsOdbcStrings)
{
    struct Case {
        const char* page;
        std::optional<std::string> odbc;
    };
    // Jet and ACE forms with a Data Source become MDBTools with DBQ, and a quoted path holding a
    // semicolon moves into braces. Without a Data Source, or with SQLOLEDB, the result is nothing.
    // The braced SQLite3 ODBC Driver name becomes SQLite3, and StepAPI=1 is added unless given.
    // Extended Properties yield their inner string, and other ODBC strings pass unchanged.
    const Case cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/shop.mdb;Persist Security Info=False",
         "Driver=MDBTools;DBQ=/data/shop.mdb"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=\"/data/my shop;1.mdb\"",
         "Driver=MDBTools;DBQ={/data/my shop;1.mdb}"},
        {"Provider=Microsoft.Jet.OLEDB.4.0", std::nullopt},
        {"Provider=SQLOLEDB;Data Source=server", std::nullopt},
        {"Provider=MSDASQL.1;Persist Security Info=False;Driver={SQLite3 ODBC Driver};Database=/d/a.sdb",
         "Driver=SQLite3;Database=/d/a.sdb;StepAPI=1"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=shop;UID=x\"", "DSN=shop;UID=x"},
        {"DRIVER={SQLite3 ODBC Driver};Database=/d/a.sdb", "DRIVER=SQLite3;Database=/d/a.sdb;StepAPI=1"},
        {"Driver=sqlite3;Database=/d/a.sdb", "Driver=sqlite3;Database=/d/a.sdb;StepAPI=1"},
        {"Driver=SQLite3;Database=/d/a.sdb;StepAPI=0", "Driver=SQLite3;Database=/d/a.sdb;StepAPI=0"},
        {"Driver={Microsoft Access Driver (*.mdb)};DBQ=/d/a.mdb", "Driver=MDBTools;DBQ=/d/a.mdb"},
        {"DSN=shop;PWD={a;b}", "DSN=shop;PWD={a;b}"},  // as it is
        {"Driver={PostgreSQL Unicode};Server=127.0.0.1", "Driver={PostgreSQL Unicode};Server=127.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowsConnectionForms::toOdbc(c.page), c.odbc) << c.page;
}
