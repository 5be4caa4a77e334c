// The page library (sdk/till.js) in the real host: a page served over HTTP
// imports it as an ES module, and its promises and events are checked against
// the host's real answers — the registry, SQLite, files, settings, MQTT through
// a real broker, and the failure forms.

#include "doubles/RecordingDialogs.h"
#include "host/MainWindow.h"
#include "platform/browser/BrowserPage.h"
#include "support/BrowserHarness.h"
#include "support/LocalHttpServer.h"
#include "support/MosquittoBroker.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace test_support;

namespace {

// The page keeps each settled promise under a name: {ok, value} or {ok: false, error, answer}.
const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<script>
// A function of the page's own, defined before the library subscribes: it must keep being called.
window.ownPublishes = [];
function MQTT_Publish(topic, payload) { ownPublishes.push(payload); }
</script>
<script type="module">
import { till, TillError } from '/sdk/till.js';
window.till = till;
window.results = {};
window.settle = (name, promise) => promise.then(
  (value) => { results[name] = { ok: true, value }; },
  (error) => { results[name] = { ok: false, error: String(error.message), answer: error.answer,
                                 tillError: error instanceof TillError }; });
window.libraryReady = true;
</script></body></html>)";

// A free port of 127.0.0.1 for a server the host starts itself.
int freePort()
{
    // Binding to port 0 (address{} zeroes the port) lets the kernel pick a free port, which
    // getsockname then reports before the socket is closed.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t length = sizeof(address);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // sin_port is in network byte order, so ntohs converts it to a number the settings file can
    // hold.
    return ntohs(address.sin_port);
}

// Serves the page, till.js and test files from a local HTTP server, writes a pos.ini that points
// the host at that server, and opens a real MainWindow. Each test then runs library calls in the
// page.
class PageLibraryInHost : public ::testing::Test {
protected:
    // "/files/held.csv" sends half its body, then the rest once "/files/go" is
    // asked for, or after 10 s; `releasedInTime` says which came first.
    std::promise<void> letGo;
    // A shared_future so the content provider, which runs on the server's thread, can wait for
    // release() from another thread.
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<bool> holdExpired{false};
    std::atomic<bool> releasedInTime{false};
    // release() is called both by "/files/go" and by TearDown. call_once matters because a second
    // set_value on a std::promise throws.
    std::once_flag releasing;
    void release()
    {
        std::call_once(releasing, [this] { letGo.set_value(); });
    }
    // Appended to the ini after the url line. A derived fixture sets it in its constructor, which
    // runs before SetUp writes the file.
    std::string extraSettings;  // more lines of [系统设置]
    LocalHttpServer site{[this](httplib::Server& routes) {
        routes.Get("/files/held.csv", [this](const httplib::Request&, httplib::Response& res) {
            // Sends 2048 bytes in two 1024-byte chunks. Before the second chunk (offset > 0) it
            // waits for release for up to 10 s, and holdExpired records whether that wait timed
            // out.
            res.set_content_provider(2048, "text/csv", [this](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0)
                    holdExpired = released.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
                sink.write(std::string(1024, 'h').data(), 1024);
                return true;
            });
        });
        routes.Get("/files/go", [this](const httplib::Request&, httplib::Response& res) {
            // True only if "/files/go" arrives while the hold is still waiting, meaning the page
            // saw progress in the middle of the download.
            releasedInTime = !holdExpired;
            release();
            res.set_content("go", "text/plain");
        });
        routes.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
        routes.Get("/files/price-list.csv", [](const httplib::Request&, httplib::Response& res) {
            // 200,000 bytes, the size the download test later checks for in both the saved file
            // and the last progress event.
            res.set_content(std::string(200000, 'x'), "text/csv");
        });
        routes.Get("/sdk/till.js", [](const httplib::Request&, httplib::Response& res) {
            // Serves the library straight from the source tree, so the tests always run the
            // current till.js.
            res.set_content(readFile(sourcePath("sdk/till.js")).toStdString(), "text/javascript");
        });
    }};
    // programDir holds pos.ini, tempDir goes to the window's environment, and workDir holds the
    // scratch files the page reads and writes.
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QTemporaryDir workDir;
    std::unique_ptr<MainWindow> form;

    void SetUp() override
    {
        // The ini file is written in GBK with CRLF line ends; gbk() encodes the section name and
        // the extra settings.
        ASSERT_TRUE(writeFile(
            programDir.filePath("pos.ini"),
            QByteArray::fromStdString(gbk("[系统设置]\r\nurl=") + site.base() + "\r\n" + gbk(extraSettings.c_str()))));
        form = std::make_unique<MainWindow>(
            testWindowEnvironment(programDir, tempDir, std::make_shared<RecordingDialogs>()));
        form->show();
        // Waits until the module script has run, meaning till.js was fetched and imported before
        // any test calls it.
        ASSERT_TRUE(waitForPage(form->page(), "window.libraryReady === true"));
    }

    // Releases any held response, so a server thread is not left waiting out its 10 s after the
    // test ends.
    void TearDown() override { release(); }

    QVariant page(const QString& script) { return evaluate(form->page(), script); }

    // Starts `call` (a script giving a promise) under `name` and waits until it settles.
    QJsonObject settled(const QString& name, const QString& call)
    {
        // The name is passed through scriptString so it reaches the page as a script string
        // literal. The call text is inserted as raw script.
        page("settle(" + scriptString(name) + ", " + call + ")");
        const QString done = "results[" + scriptString(name) + "] !== undefined";
        // A promise that never settles gives ok false with "never settled" instead of blocking the
        // test.
        if (!waitForPage(form->page(), done))
            return {{"ok", false}, {"error", "never settled"}};
        // The result is sent back as JSON text because the page's object shape does not survive
        // evaluate() directly.
        return QJsonDocument::fromJson(page("JSON.stringify(results[" + scriptString(name) + "])").toString().toUtf8())
            .object();
    }

    QString scratch(const QString& name) const { return workDir.filePath(name); }
};

}  // namespace

// Each call runs only after the one before it has settled, so later cases read what earlier ones
// wrote. A null expected value means only ok is checked.
TEST_F(PageLibraryInHost, RegistryFilesAndSettingsResolveWithTheHostsAnswers)
{
    const struct {
        const char* name;
        QString call;
        QJsonValue expected;
    } cases[] = {
        {"registry write", R"(till.registryWrite('SOFTWARE\\Quillmoor\\Sdk', 'till', '收银台 1\r\n"二"'))",
         QJsonValue()},
        {"registry read", R"(till.registryRead('software\\quillmoor\\sdk', 'TILL'))",
         QStringLiteral("收银台 1\r\n\"二\"")},
        {"registry delete", R"(till.registryDeleteValue('SOFTWARE\\Quillmoor\\Sdk', 'till'))", true},
        // The host takes the first "name=" of the message: a key holding one must not hide the real one.
        {"key naming a key", R"(till.registryWrite('SOFTWARE\\Quillmoor\\a name=b', 'n', 'v'))", true},
        // Read back with "name" first, the one order the host reads right whatever the library does.
        {"key naming a key read",
         R"(till.console('reg_Read', {name: 'n', key: 'SOFTWARE\\Quillmoor\\a name=b'}, {answer: true}))",
         QStringLiteral("v")},
        {"sub key", R"(till.registryDeleteKey('SOFTWARE\\Quillmoor', 'a name=b'))", true},
        {"sub key gone", R"(till.registryRead('SOFTWARE\\Quillmoor\\a name=b', 'n'))", QString()},
        {"file write", "till.writeFile(" + scriptString(scratch("小票.txt")) + ", '合计\\r\\n￥12.80')", QJsonValue()},
        {"file read", "till.readFile(" + scriptString(scratch("小票.txt")) + ")", QStringLiteral("合计\r\n￥12.80")},
        {"ini write", R"(till.writeIni('演示', '路径', 'C:\\new "x"'))", QJsonValue()},
        {"ini read", R"(till.readIni('演示', '路径'))", QStringLiteral("C:\\new \"x\"")},
        {"command line", R"(till.runCommandLine('printf "%s\\n" "a""b\\c"'))", QStringLiteral("a\"b\\c\r\n")},
    };
    // The registry read uses a lowercase key and an uppercase value name, so key and value names
    // must match without regard to case.
    for (const auto& c : cases) {
        const QJsonObject result = settled(c.name, c.call);
        EXPECT_TRUE(result["ok"].toBool()) << c.name << ": " << result["error"].toString().toStdString();
        // "sub key gone" expects an empty string rather than null, so its value is still compared.
        if (!c.expected.isNull()) {
            EXPECT_EQ(result["value"], c.expected)
                << c.name << ": " << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
        }
    }
}

TEST_F(PageLibraryInHost, SqliteRowsComeBackParsed)
{
    // Slot '2' names the open database in the later calls.
    const QString file = scriptString(scratch("销售.sdb"));
    ASSERT_TRUE(settled("open", "till.sqliteOpen('2', " + file + ")")["ok"].toBool());
    ASSERT_TRUE(settled("create", "till.sqliteGetTable('2', 'create table t(id INTEGER, name TEXT)')")["ok"].toBool());
    ASSERT_TRUE(
        settled("insert", R"js(till.sqliteGetTable('2', "insert into t values(1, '可乐'), (2, '面\r\n包')"))js")["ok"]
            .toBool());
    // Rows come back as objects with upper-case column names and every value as a string. The CR
    // LF stored in the second name comes back as a lone LF.
    const QJsonObject rows = settled("select", "till.sqliteGetTable('2', 'select id, name from t order by id')");
    ASSERT_TRUE(rows["ok"].toBool()) << rows["error"].toString().toStdString();
    EXPECT_EQ(QJsonDocument(rows["value"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
              R"([{"ID":"1","NAME":"可乐"},{"ID":"2","NAME":"面\n包"}])");
}

// Ten reads run at once, and each result must land at its own index in the Promise.all array.
TEST_F(PageLibraryInHost, ConcurrentCallsEachResolveWithTheirOwnAnswer)
{
    // Files are read back in the code page: write them the way the page would see them.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(writeFile(scratch(QString("f%1.txt").arg(i)),
                              QByteArray::fromStdString(gbk("内容 ")) + QByteArray::number(i)));
    // Each path is built in the page from the folder and the index i, so the ten calls differ only
    // in that number.
    const QString folder = scriptString(workDir.path());
    const QJsonObject all = settled("ten reads", "Promise.all(Array.from({length: 10}, (_, i) => till.readFile(" +
                                                     folder + " + '/f' + i + '.txt')))");
    ASSERT_TRUE(all["ok"].toBool()) << all["error"].toString().toStdString();
    const QJsonArray values = all["value"].toArray();
    ASSERT_EQ(values.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(values[i].toString(), QString("内容 %1").arg(i));

    // Callbacks of different kinds at once: console answers and terminal templates.
    const QJsonObject mixed = settled("mixed", R"(Promise.all([
        till.registryWrite('SOFTWARE\\Quillmoor\\Sdk', 'a', 'A'), till.registryWrite('SOFTWARE\\Quillmoor\\Sdk', 'b', 'B'),
        till.writeIni('演示', 'k1', 'v1'), till.writeIni('演示', 'k2', 'v2')]).then(() => Promise.all([
        till.registryRead('SOFTWARE\\Quillmoor\\Sdk', 'b'), till.readIni('演示', 'k1'),
        till.registryRead('SOFTWARE\\Quillmoor\\Sdk', 'a'), till.readIni('演示', 'k2')])))");
    // Reads are done in a different order from the writes; the values must follow the read order
    // B, v1, A, v2.
    ASSERT_TRUE(mixed["ok"].toBool()) << mixed["error"].toString().toStdString();
    EXPECT_EQ(QJsonDocument(mixed["value"].toArray()).toJson(QJsonDocument::Compact).toStdString(),
              R"(["B","v1","A","v2"])");
    // Nothing of the calls is left on window but the reusable answer variables.
    EXPECT_EQ(page("Object.keys(window).filter((k) => k.startsWith('__till_cb_')).length").toInt(), 0);
}

// Each failure must reject with a TillError. Where answer is given, it must hold the host's own
// failure text or code.
TEST_F(PageLibraryInHost, TheHostsFailureFormsReject)
{
    const QString missing = scriptString(scratch("none.txt"));
    const QString twice = scriptString(scratch("twice.txt"));
    const struct {
        const char* name;
        QString call;
        QJsonValue answer;
    } cases[] = {
        {"missing file", "till.readFile(" + missing + ")", QStringLiteral("file does not exist")},
        {"second write", "till.writeFile(" + twice + ", 'a').then(() => till.writeFile(" + twice + ", 'b'))",
         QStringLiteral("file already exists")},
        {"bad sql",
         "till.sqliteOpen('1', " + scriptString(scratch("x.sdb")) +
             ").then(() => till.sqliteGetTable('1', 'select * from nowhere'))",
         QJsonValue()},
        {"bad slot", "till.sqliteOpen('3', " + scriptString(scratch("y.sdb")) + ")", QStringLiteral("-1")},
        {"unknown provider", "till.executeSql('Provider=SQLOLEDB;Data Source=nowhere', 'select 1')", QJsonValue()},
        {"no answer", "till.console('no such command', {}, {answer: true, timeoutMs: 300})", QJsonValue()},
    };
    for (const auto& c : cases) {
        // "bad sql" has no fixed answer to compare; its error text is checked to name the table
        // below.
        const QJsonObject result = settled(c.name, c.call);
        EXPECT_FALSE(result["ok"].toBool()) << c.name;
        EXPECT_TRUE(result["tillError"].toBool()) << c.name << ": " << result["error"].toString().toStdString();
        if (!c.answer.isNull()) {
            EXPECT_EQ(result["answer"], c.answer) << c.name;
        }
    }
    // The statement that failed is named in the rejection.
    EXPECT_TRUE(page("results['bad sql'].error.includes('nowhere')").toBool());
}

// The subscription is confirmed by counting MQTT_SubAck events before anything is published, so
// the first message cannot arrive before the subscription.
TEST_F(PageLibraryInHost, MqttMessagesReachSubscribersUntilTheyUnsubscribe)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    const QJsonObject connected = settled(
        "connect", "till.mqttConnect({host: '127.0.0.1', port: " + QString::number(broker.port()) +
                       ", clientId: 'sdk-test', cleanSession: true})");
    ASSERT_TRUE(connected["ok"].toBool()) << connected["error"].toString().toStdString();
    // The connect promise resolves with the broker's acceptance text.
    EXPECT_EQ(connected["value"].toString(), QStringLiteral("连接已接受"));

    page("window.heard = []; window.subscribed = 0;"
         "till.on('MQTT_SubAck', () => { subscribed += 1; });"
         "window.stopHearing = till.on('MQTT_Publish', (topic, payload) => heard.push(topic + ' ' + payload));"
         "till.mqttSubscribe('shop/sdk')");
    ASSERT_TRUE(waitForPage(form->page(), "subscribed === 1"));

    ASSERT_TRUE(broker.publish("shop/sdk", QByteArray::fromStdString("特价 it's \"9.9\"")));
    // The page's own MQTT_Publish function, defined before the library loaded, must receive the
    // message alongside the library's subscriber.
    ASSERT_TRUE(waitForPage(form->page(), "heard.length === 1 && ownPublishes.length === 1"));
    EXPECT_EQ(page("heard[0]").toString(), QStringLiteral("shop/sdk 特价 it's \"9.9\""));

    // till.on returns a function that ends that subscription.
    page("stopHearing()");
    ASSERT_TRUE(broker.publish("shop/sdk", "second"));
    // The page's own function hears the second message; the ended subscription does not.
    ASSERT_TRUE(waitForPage(form->page(), "ownPublishes.length === 2"));
    EXPECT_EQ(page("heard.length").toInt(), 1);
    EXPECT_EQ(page("ownPublishes[1]").toString(), QStringLiteral("second"));
}

TEST_F(PageLibraryInHost, ARefusedMqttConnectionRejects)
{
    MosquittoBroker broker;
    // The broker accepts only the user "cashier" with the password "secret"; the connection below
    // gives the wrong password.
    ASSERT_TRUE(broker.start(QStringLiteral("cashier"), QStringLiteral("secret"))) << broker.error().toStdString();
    // A refusal comes without the header that lets the page read it: the fetch fails.
    const QJsonObject refused = settled("connect",
                                        "till.mqttConnect({host: '127.0.0.1', port: " + QString::number(broker.port()) +
                                            ", clientId: 'sdk-test', user: 'cashier', password: 'wrong'})");
    EXPECT_FALSE(refused["ok"].toBool());
    EXPECT_TRUE(refused["tillError"].toBool());
    EXPECT_NE(refused["answer"].toString(), QStringLiteral("连接已接受"));
}

TEST_F(PageLibraryInHost, TemplateCallbacksOfTerminalAndWindowCommandsSettleTheirPromises)
{
    const QString saved = scratch("价目.csv");
    // The mutex name includes the process id, so other test processes running at the same time do
    // not hold the same lock.
    const QString lock = "sdk-test-" + QString::number(QCoreApplication::applicationPid());
    // ok is checked on every case. A false expected value with ok true means the call resolved
    // with false rather than rejecting.
    const struct {
        const char* name;
        QString call;
        QJsonValue expected;  // null: not compared; false with ok false: a rejection
        bool ok;
    } cases[] = {
        {"terminal number", "till.setTerminalNumber('T-7').then(() => till.readTerminalNumber())",
         QStringLiteral("T-7"), true},
        {"clipboard", "till.copyToClipboard('合计 ￥1')", QJsonValue(), true},
        {"start request", "till.requestStart().then((start) => start.version + ' ' + start.args.p0)",
         QStringLiteral("20230605 /opt/till/tillhost"), true},
        {"download",
         "till.download(location.origin + '/files/price-list.csv', " + scriptString(saved) +
             ", {onProgress: (p) => { window.lastProgress = p; }})",
         saved, true},
        {"failed download", "till.download(location.origin + '/files/none', " + scriptString(scratch("none.csv")) + ")",
         QJsonValue(), false},
        {"lock", "till.acquireMutex(" + scriptString(lock) + ")", true, true},
        {"lock held", "till.acquireMutex(" + scriptString(lock) + ")", false, true},
        {"missing template", "till.print({template: 'none', fileId: 'sdk', userKey: 'k', body: {a: 1}})", QJsonValue(),
         false},
    };
    for (const auto& c : cases) {
        const QJsonObject result = settled(c.name, c.call);
        EXPECT_EQ(result["ok"].toBool(), c.ok)
            << c.name << ": " << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
        if (!c.expected.isNull()) {
            EXPECT_EQ(result["value"], c.expected)
                << c.name << ": " << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
        }
    }
    // The whole 200,000-byte file was saved, and the last progress event reported all of it.
    EXPECT_EQ(readFile(saved).size(), 200000);
    EXPECT_EQ(page("lastProgress.received").toInt(), 200000);
    // A failed download rejects with the answer -1, and a missing print template with the answer
    // "001".
    EXPECT_EQ(page("results['failed download'].answer").toInt(), -1);
    EXPECT_EQ(page("results['missing template'].answer").toString(), QStringLiteral("001"));
}

// Turns on the host's local command server on a free port with the token "till-token".
class PageLibraryWithLocalServer : public PageLibraryInHost {
protected:
    int localPort = freePort();
    PageLibraryWithLocalServer()
    {
        // Runs after localPort has been set and before SetUp, so the ini file contains these
        // settings.
        extraSettings = "本地命令服务=1\r\n本地命令端口=" + std::to_string(localPort) +
                        "\r\n本地命令令牌=till-token\r\n";
    }
};

// Through the local command server the page is not held in a dialog: its
// progress calls arrive while the download runs, and it can act on them (here
// by asking the server for the rest of the file, which it holds until then).
TEST_F(PageLibraryWithLocalServer, ADownloadThroughTheLocalServerReportsProgressWhileThePageRuns)
{
    // The server holds the second half of this file until "/files/go" is requested, and the page
    // requests it only after its second progress event.
    const QString saved = scratch("held.csv");
    page("window.seen = []");
    const QJsonObject result = settled(
        "live download",
        "till.download(location.origin + '/files/held.csv', " + scriptString(saved) +
            ", {server: {port: " + QString::number(localPort) +
            ", token: 'till-token'}, onProgress: (p) => {"
            "  seen.push(p.received); if (seen.length === 2) fetch(location.origin + '/files/go'); }})");
    EXPECT_TRUE(result["ok"].toBool()) << QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_EQ(result["value"].toString(), saved);
    // If progress had reached the page only after the download ended, the hold would have run out
    // its 10 s first and this would be false.
    EXPECT_TRUE(releasedInTime) << "the page heard of the download only after it had ended";
    EXPECT_EQ(readFile(saved).size(), 2048);
    EXPECT_EQ(page("seen[seen.length - 1]").toInt(), 2048);

    // A refusal comes without the header that lets the page read it: the fetch fails.
    const QJsonObject refused = settled(
        "wrong token", "till.download(location.origin + '/files/price-list.csv', " + scriptString(scratch("x.csv")) +
                           ", {server: {port: " + QString::number(localPort) + ", token: 'wrong'}})");
    // A wrong token is refused, and the rejection is still a TillError.
    EXPECT_FALSE(refused["ok"].toBool());
    EXPECT_TRUE(refused["tillError"].toBool());
}

TEST_F(PageLibraryInHost, AWindowMessageReachesSubscribersUntilTheyUnsubscribe)
{
    // Registering a window message resolves with a positive numeric id as a string.
    const QJsonObject registered = settled("register", "till.registerWindowMessage('Quillmoor.Sdk.Test')");
    ASSERT_TRUE(registered["ok"].toBool());
    const QString id = registered["value"].toString();
    ASSERT_GT(id.toLongLong(), 0) << id.toStdString();

    page("window.heard = []; window.all = [];"
         "till.on('windowMessage', (id) => all.push(id));"
         "window.stopHearing = till.on('windowMessage', (id) => heard.push(id));"
         "till.sendWindowMessage(" +
         id + ")");
    // Both subscribers hear the first message; after stopHearing only "all" hears the second,
    // leaving "heard" at one entry.
    ASSERT_TRUE(waitForPage(form->page(), "heard.length === 1 && all.length === 1"));
    EXPECT_EQ(page("heard[0]").toString(), id);
    page("stopHearing(); till.sendWindowMessage(" + id + ")");
    ASSERT_TRUE(waitForPage(form->page(), "all.length === 2"));
    EXPECT_EQ(page("heard.length").toInt(), 1);
}

// Only a message that begins with "cmd=" is a command, whatever order the keys are given in.
TEST_F(PageLibraryInHost, EveryConsoleCommandBeginsWithItsCmdLine)
{
    // The keys are given with cmd last, but the message puts cmd first, and every line ends with
    // CRLF.
    EXPECT_EQ(page("till.consoleMessage({ variable: 'v', return: 'f([val])', cmd: 'x' })").toString().toStdString(),
              "cmd=x\r\nvariable=v\r\nreturn=f([val])\r\n");
    // A key that the cmd line holds ("d=" in "cmd=") would be read there: such a command is refused.
    const QJsonObject hidden = settled("hidden key",
                                       "till.console('chdir', { d: 'x', dir: '/tmp' }, { answer: true })");
    EXPECT_FALSE(hidden["ok"].toBool());
    // The refusal is not a TillError, so the library rejects this command itself rather than
    // passing on the host's answer.
    EXPECT_FALSE(hidden["tillError"].toBool()) << hidden["error"].toString().toStdString();
}
