// The database commands on 100,000 rows of 5 columns in one SQLite file:
//  - the "SQLite_GetTable" reply built, against `sqlite3 -json` on the same
//    file and query (the whole program run, output read from its pipe);
//  - the same reply delivered into a real page until its callback has run,
//    against the bare engine assigning the finished reply in one script;
//  - "执行SQL" streaming the rows to the page, one event per row, against the
//    bare engine running the same event scripts, and the ODBC read alone;
//  - the longest gap between two ticks of the page's own 10 ms timer while
//    "执行SQL" streams the rows into a page on show.
// Prints the medians and the ratios.

#include "BenchSupport.h"
#include "bridge/ConsoleMessage.h"
#include "bridge/ScriptBridge.h"
#include "common/Codec.h"
#include "db/AccessCommands.h"
#include "db/SqliteCommands.h"
#include "db/SqliteResultTable.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "platform/odbc/OdbcConnection.h"
#include "platform/odbc/OdbcQuery.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;
constexpr const char* kQuery = "select id, code, name, price, qty from sale";

void fillDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE sale(id INTEGER, code TEXT, name TEXT, price REAL, qty INTEGER); BEGIN", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO sale VALUES(?, ?, ?, ?, ?)", -1, &insert, nullptr);
    const char* names[] = {"矿泉水 550ml", "全麦面包", "鲜牛奶 1L", "苹果 \"红富士\"", "咖啡豆 250g"};
    for (int i = 1; i <= kRows; ++i) {
        const std::string code = "69" + std::to_string(10000000000LL + i);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, names[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, (i % 997) / 10.0 + 0.5);
        sqlite3_bind_int(insert, 5, i % 7 + 1);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

template <typename Work> double medianSeconds(int rounds, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(bench::secondsOf(work));
    return bench::median(times);
}

// Waits until every script submitted so far has run.
void drain(QWebEnginePage& page)
{
    QEventLoop loop;
    page.runJavaScript(QStringLiteral("1"), [&](const QVariant&) { loop.quit(); });
    loop.exec();
}

QVariant evaluate(QWebEnginePage& page, const QString& script)
{
    QEventLoop loop;
    QVariant result;
    page.runJavaScript(script, [&](const QVariant& v) {
        result = v;
        loop.quit();
    });
    loop.exec();
    return result;
}

void printRow(const char* what, double host, double baseline, const char* baselineName)
{
    std::printf("%-34s %9.3f s   %-24s %9.3f s   %6.2fx\n", what, host, baselineName, baseline, host / baseline);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string path = dir.filePath("sales.sdb").toStdString();
    fillDatabase(path);

    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    BrowserScriptTarget target(page, TrustedOrigins({"http://bench.invalid/"}));
    ScriptBridge bridge(target);
    bench::loadHtml(
        page,
        QStringLiteral("<script>var got=0,rows=0,ended=0;function done(v){got=JSON.parse(v).data.length;}"
                       "function ev(e){if(e.event!=\"SQL\")return;if(e.code==1)rows++;else if(e.code==2)ended++;}"
                       "var gap=0,last=0;function tick(){var n=performance.now();gap=Math.max(gap,n-last);last=n;}"
                       "setInterval(tick,10);</script>"));

    // The reply built, against sqlite3 -json.
    SqliteCommands sqlite(bridge);
    if (sqlite.openIntoSlot("1", path) != "1") {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    std::string reply;
    const double build = medianSeconds(5, [&] { reply = sqlite.queryReply("1", kQuery); });
    qint64 jsonBytes = 0;
    const double cli = medianSeconds(5, [&] {
        QProcess process;
        process.start("sqlite3", {"-json", QString::fromStdString(path), kQuery});
        process.waitForFinished(-1);
        jsonBytes = process.readAllStandardOutput().size();
    });
    if (jsonBytes == 0) {
        std::fprintf(stderr, "sqlite3 -json gave nothing (is the sqlite3 program installed?)\n");
        return 1;
    }
    std::printf("%d rows x 5 columns; reply %zu bytes, sqlite3 -json %lld bytes\n\n", kRows, reply.size(),
                static_cast<long long>(jsonBytes));
    printRow("SQLite_GetTable reply built", build, cli, "sqlite3 -json");
    sqlite3* reader = nullptr;
    sqlite3_open(path.c_str(), &reader);
    size_t tableRows = 0;
    const double readOnly = medianSeconds(5, [&] { tableRows = SqliteResultTable::run(reader, kQuery).rowCount(); });
    sqlite3_close(reader);
    std::printf("%-34s %9.3f s   (%zu rows)\n", "  of which the result table read", readOnly, tableRows);

    // The reply delivered into the page, against one script holding it.
    const std::string message = "cmd=SQLite_GetTable\r\nSQL=" + std::string(kQuery) +
                                "\r\nvariable=v\r\nreturn=done([val])\r\n";
    const double delivered = medianSeconds(3, [&] {
        sqlite.getTable(ConsoleMessage{message});
        drain(page);
    });
    if (evaluate(page, "got").toInt() != kRows) {
        std::fprintf(stderr, "the page parsed %d rows\n", evaluate(page, "got").toInt());
        return 1;
    }
    const QString literal = "var w=" + bench::scriptLiteral(codec::ansiToUtf16(reply)) + ";done(w);";
    const double oneScript = medianSeconds(3, [&] {
        page.runJavaScript(literal);
        drain(page);
    });
    printRow("SQLite_GetTable into the page", delivered, oneScript, "bare engine, one script");
    bench::reportRatio("sqlite_gettable", delivered / oneScript);

    // 执行SQL streaming the rows.
    const std::string connection = "Driver=SQLite3;Database=" + path;
    OdbcConnection odbc;
    long long readRows = 0;
    const double readAlone = medianSeconds(3, [&] {
        odbc.connect(connection + ";StepAPI=1");
        auto query = odbc.execute(kQuery);
        readRows = 0;
        while (query->next()) {
            for (size_t field = 0; field < 5; ++field)
                query->text(field);
            ++readRows;
        }
        query.reset();
        odbc.disconnect();
    });
    AccessCommands access(bridge);
    access.createConnection();
    const std::string statement = "cmd=" + codec::utf8ToAnsi("执行SQL") + "\r\nconnectionString=" + connection +
                                  "\r\nreturn=ev([val])\r\nSQL=" + kQuery + "\r\n";
    const double streamed = medianSeconds(3, [&] {
        evaluate(page, "rows=0;ended=0");
        access.runStatement(ConsoleMessage{statement});
        drain(page);
    });
    if (evaluate(page, "rows").toInt() != kRows || evaluate(page, "ended").toInt() != 1) {
        std::fprintf(stderr, "the page got %d rows\n", evaluate(page, "rows").toInt());
        return 1;
    }
    // The bare engine running the same number of event scripts.
    QStringList scripts;
    for (int i = 1; i <= kRows; ++i)
        scripts.append(QStringLiteral(R"(ev({event:"SQL",code:1,msg:"SQL执行中",data:{id:"%1",code:"6910000%1",)"
                                      R"(name:"鲜牛奶 1L",price:"12.8",qty:"3",ROW_ID:%1}}))")
                           .arg(i));
    const double bare = medianSeconds(3, [&] {
        evaluate(page, "rows=0");
        for (const QString& script : scripts)
            page.runJavaScript(script);
        drain(page);
    });
    printRow("执行SQL streamed into the page", streamed, bare, "bare engine, same scripts");
    std::printf("%-34s %9.3f s   (%lld rows)\n", "ODBC read alone (SQLite3, StepAPI)", readAlone, readRows);

    // A page on show, as the till's is: a hidden one would have its timers held back anyway.
    QWebEngineView view;
    view.setPage(&page);
    view.resize(800, 600);
    view.show();
    evaluate(page, "rows=0;ended=0;gap=0;last=performance.now()");
    access.runStatement(ConsoleMessage{statement});
    drain(page);
    const double gap = evaluate(page, "tick(),gap").toDouble() / 1000;
    std::printf("%-34s %9.3f s   (longest gap of a 10 ms page timer)\n", "执行SQL, page timer", gap);
    bench::reportRatio("odbc_timer_gap", gap);
    view.setPage(nullptr);
    return 0;
}
