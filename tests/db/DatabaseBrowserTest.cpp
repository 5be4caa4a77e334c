// The database commands driven by a real page in the main window: the page
// logs the commands and reads the answers from its own variables and callbacks.

#include "PrivateOdbcDrivers.h"
#include "doubles/RecordingDialogs.h"
#include "platform/browser/BrowserPage.h"
#include "host/MainWindow.h"
#include "support/BrowserHarness.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace test_support;

namespace {

// Each test starts with a SQLite file holding two sale rows and a main window showing the start
// page with recording dialogs, and waits until that page has defined record(). Commands reach the
// window through the page's console.log, and their answers arrive through record() or named page
// variables.
class DatabaseCommandsInPage : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QTemporaryDir workDir;
    std::unique_ptr<MainWindow> form;
    // The path is taken from workDir, which is declared above it, because members are initialized
    // in declaration order.
    QString database = workDir.filePath("销售.sdb");

    void SetUp() override
    {
        // The ODBC test's connection string names the SQLite3 driver, so the private driver list
        // has to be in place before the window can open a connection.
        usePrivateOdbcDrivers();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
        // The second name holds quotes, a backslash and a CR LF pair, which later have to reach
        // the page escaped inside JSON.
        sqlite3_exec(db,
                     "CREATE TABLE sale(id INTEGER, name TEXT, amount REAL);"
                     "INSERT INTO sale VALUES(1, '鲜牛奶 1L', 12.8);"
                     "INSERT INTO sale VALUES(2, '\"特价\" 面包\\' || char(13) || char(10) || '第二行', 8.5);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        writeStartPage(programDir, "page.html");
        form = std::make_unique<MainWindow>(
            testWindowEnvironment(programDir, tempDir, std::make_shared<RecordingDialogs>()));
        form->show();
        // Logging a command before record() exists would send its answers nowhere.
        ASSERT_TRUE(waitUntil([&] { return evaluate(form->page(), "typeof record === 'function'").toBool(); }));
    }

    // Runs a script in the page and returns the value it evaluates to.
    QVariant page(const QString& script) { return evaluate(form->page(), script); }

    // The page logs a command whose answers go to record(); waits for `count` more of them.
    void log(const QList<QPair<QString, QString>>& keys, int count)
    {
        // Counting from the current length lets several log() calls in one test each wait only for
        // their own answers.
        const int before = page("calls.length").toInt();
        QString text;
        for (const auto& [key, value] : keys)
            text += key + "=" + value + "\r\n";
        // The message is key=value lines ending in CR LF, plus a return template that calls
        // record, passed to console.log as a script string.
        page("console.log(" + scriptString(text + "return=record([val])\r\n") + ")");
        // For example, with 0 calls so far and a count of 4, this waits until calls.length is at
        // least 4.
        ASSERT_TRUE(waitForPage(form->page(), "calls.length >= " + QString::number(before + count)));
    }
};

}  // namespace

TEST_F(DatabaseCommandsInPage, ASqliteQueryReachesThePageAsJsonItCanParse)
{
    // The SQLite_Create reply "1" is the first value passed to record().
    log({{"cmd", "SQLite_Create"}, {"Select_DB", "2"}, {"file_name", database}}, 1);
    EXPECT_EQ(page("calls[0]").toString(), QStringLiteral("1"));
    log({{"cmd", "SQLite_GetTable"},
         {"Select_DB", "2"},
         {"SQL", "select id, name as 名称, amount from sale order by id"},
         {"variable", "reply"}},
        1);
    // Unaliased columns come back upper-cased, while the alias 名称 stays as written, and every
    // value is a string.
    EXPECT_EQ(
        page("reply").toString(),
        QStringLiteral(R"({"data":[{"ID":"1","名称":"鲜牛奶 1L","AMOUNT":"12.8"},)"
                       R"({"ID":"2","名称":"\"特价\" 面包\\\r\n第二行","AMOUNT":"8.5"}],"code":1,"msg":"success"})"));
    // Parsing the reply restores the exact stored text, so the escaping round-trips.
    EXPECT_EQ(page("JSON.parse(reply).data[1]['名称']").toString(), QStringLiteral("\"特价\" 面包\\\r\n第二行"));
}

TEST_F(DatabaseCommandsInPage, AnOdbcQueryStreamsRowObjectsToTheCallback)
{
    const QString connection = "Provider=MSDASQL.1;Driver={SQLite3 ODBC Driver};Database=" + database;
    // Four answers are expected: the connection event, one event for each of the rows with id 1
    // and 2, and the closing event.
    log({{"cmd", "执行SQL"},
         {"connectionString", connection},
         {"SQL", "select id, name from sale where id<#3# order by id"},
         {"convert", "1"}},
        4);
    // In these ODBC row objects the column names keep their case, and each row carries a ROW_ID
    // counting from 1.
    EXPECT_EQ(
        page("JSON.stringify(calls)").toString().toStdString(),
        QStringLiteral(
            R"([{"event":"Connected","code":1,"msg":"连接成功！"},)"
            R"({"event":"SQL","code":1,"msg":"SQL执行中","data":{"id":"1","name":"鲜牛奶 1L","ROW_ID":1}},)"
            R"({"event":"SQL","code":1,"msg":"SQL执行中","data":{"id":"2","name":"\"特价\" 面包\\\r\n第二行","ROW_ID":2}},)"
            R"({"event":"SQL","code":2,"msg":"SQL执行结束"}])")
            .toStdString());
}
