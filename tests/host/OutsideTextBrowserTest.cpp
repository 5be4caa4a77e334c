// Text from outside the host (a report's failure reason, a stored setting, the
// input panel, the scale, a broker, a caller of the relay, a database row, a
// save path) put into page script by each command that does so, in a real page
// and in the template forms the page guide and the page library write: the page
// receives the text, or its documented replacement, and no part of it runs.

#include "db/PrivateOdbcDrivers.h"
#include "bridge/ConsoleMessage.h"
#include "bridge/ScriptBridge.h"
#include "commands/terminal/KeyScripts.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/terminal/TerminalState.h"
#include "common/Codec.h"
#include "db/AccessCommands.h"
#include "devices/DeviceCommands.h"
#include "doubles/InertTerminalWindow.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "mqtt/MqttClient.h"
#include "mqtt/MqttCommands.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "settings/SettingsFile.h"
#include "support/BrowserHarness.h"
#include "support/LocalHttpServer.h"
#include "support/MosquittoBroker.h"
#include "support/PtyPair.h"
#include "support/TestSupport.h"
#include "transfers/TransferCommands.h"

#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace test_support;

namespace {

// The page every command's script lands in: record, onRelay, rows and MQTT_Publish each push
// exactly one string onto received, so each delivery adds one entry. onRelay turns '+' into spaces
// and then percent-decodes the form body. rows keeps only events with code 1 that carry data.
const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
window.received = [];
function record(text) { received.push(String(text)); }
function onRelay(answer, body) { received.push(decodeURIComponent(body.replace(/\+/g, ' '))); }
function rows(event) { if (event.code === 1 && event.data) received.push(event.data.v); }
function MQTT_Publish(topic, payload) { received.push(payload); }
function MQTT_ConnAck(text) { window.connAck = text; }
function MQTT_SubAck() { window.subscribed = true; }
function MQTT_UnSubAck() {}
function MQTT_Ping() {}
</script></body></html>)";

// Each would run `ran=1` if it could leave its literal; the first holds every
// character that can end one.
const struct {
    // Label for the scoped trace that names the failing case.
    const char* what;
    QString text;
} kTexts[] = {
    {"every quote, a backslash, ${ and a script end tag",
     QStringLiteral("a\"b'c`d${ran=1}e\\f\u2028g</script><script>ran=1</script>h")},
    {"line breaks", QStringLiteral("a\r\nb\rc\nd")},
    {"ends a double-quoted literal", QStringLiteral("\");ran=1;(\"")},
    {"ends a single-quoted literal", QStringLiteral("');ran=1;('")},
    {"ends a template literal", QStringLiteral("`);ran=1;(`")},
    {"opens a substitution", QStringLiteral("${ran=1}")},
    {"ends with a backslash", QStringLiteral("C:\\till\\")},
};

// Round-trips the text through the host's code page, so an expectation loses exactly what the
// host's own conversion loses for characters that code page lacks.
QString inCodePage(const QString& text) { return codec::ansiToUtf16(codec::utf16ToAnsi(text)); }

// The documented replacement where a page may take the value in a raw literal.
QString withoutQuoteCharacters(const QString& text)
{
    // Converts first, so the replacements act on the text as the host holds it after its
    // conversion.
    QString replaced = inCodePage(text);
    // Each quote kind, the backslash and the dollar sign become their fullwidth forms, and each CR
    // or LF becomes a space. So "C:\till\" turns into C:＼till＼, and "a\r\nb" turns into "a  b"
    // with two spaces.
    const QList<QPair<char, char16_t>> forms = {{'"', u'\uFF02'},  {'\'', u'\uFF07'}, {'`', u'\uFF40'},
                                                {'\\', u'\uFF3C'}, {'$', u'\uFF04'},  {'\r', u' '},
                                                {'\n', u' '}};
    for (const auto& [from, to] : forms)
        replaced.replace(QChar(from), QChar(to));
    return replaced;
}

// Places that cannot carry a line break use this to skip such texts.
bool holdsLineBreak(const QString& text) { return text.contains('\r') || text.contains('\n'); }

// nlohmann::json and httplib take std::string, so texts go to them as UTF-8.
std::string utf8(const QString& text) { return text.toStdString(); }

// One page from the local site and every command object sharing one bridge, so every script the
// host sends lands in the same document. Members are built in declaration order: the site before
// the target that trusts its origin, and the temporary dir before the program folder and database
// paths.
class OutsideTextInPage : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // "/" serves the test page. "/mst/api.php" is the relay's 回传URL and answers with the caller's
    // own body parameter, so the relay hands the page back what the caller sent.
    LocalHttpServer site{[](httplib::Server& routes) {
        routes.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
        routes.Post("/mst/api.php", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("body"), "text/plain");
        });
    }};
    QWebEngineProfile profile;  // off the record
    QWebEnginePage page{&profile};
    // Only the local site's origin is trusted, so the bridge's scripts reach this page.
    BrowserScriptTarget target{page, TrustedOrigins({site.base()})};
    ScriptBridge bridge{target};
    // The trailing slash is there because file paths are formed by appending a name, as in pos.ini
    // and qv.ini.
    std::string programFolder = dir.path().toStdString() + "/";
    TerminalState state;
    SettingsFile mainSettings{programFolder + "pos.ini"};
    SettingsFile tempSettings{programFolder + "qv.ini"};
    InertTerminalWindow terminalWindow;
    RecordingDialogs dialogs;
    RecordingMainWindow mainWindow;
    TerminalCommands terminal{bridge, state, mainSettings, tempSettings, terminalWindow, programFolder};
    DeviceCommands devices{bridge, dialogs, programFolder};
    TransferCommands transfers{bridge, dialogs, mainWindow, nullptr, ""};
    MqttCommands mqtt{bridge};
    AccessCommands database{bridge};
    // KeyScripts reads the panel through this lambda, so setting the window's panel text before a
    // run supplies the text a script receives.
    KeyScripts keyScripts{state, bridge, [this] { return terminalWindow.panelText(); }};
    MosquittoBroker broker;
    PtyPair scaleLine;
    // The result text that the 打印 reporting command returns; the print-end event template receives
    // it.
    std::string printStage;
    std::string databaseFile = dir.filePath("rows.sdb").toStdString();

    void SetUp() override
    {
        // Registers 打印 as a reporting command whose result is printStage, delivered through the
        // script named under 事件_打印结束.
        terminal.handOffs().addReportingCommand("打印", "事件_打印结束",
                                                [this](const CommandObject&) { return printStage; }, {});
        devices.fillHandOffs(terminal.handOffs());
        transfers.fillHandOffs(terminal.handOffs());
        usePrivateOdbcDrivers();
        database.createConnection();
        mqtt.startUp();
        // The page must be loaded before any command runs; a failed load stops the test here.
        ASSERT_TRUE(loadAndWait(page, QUrl(QString::fromStdString(site.base()))));
    }
    void TearDown() override { mqtt.closing(); }

    void run(const nlohmann::ordered_json& object) { terminal.executeTerminalCommand(object); }

    void connectScale()
    {
        ASSERT_TRUE(scaleLine.start());
        // Opens the scale on the host side of the pty pair. An empty message list shows no error
        // dialog was raised.
        run({{"cmd", "连接电子秤"}, {"串口", utf8(scaleLine.hostPort())}});
        ASSERT_TRUE(dialogs.messages.empty());
    }

    void connectBroker()
    {
        ASSERT_TRUE(broker.start()) << broker.error().toStdString();
        // The console message is CRLF-separated key=value lines. Subscribing waits for the ConnAck
        // callback first, and till/1 is the topic the MQTT place later publishes to.
        mqtt.connectMqtt(ConsoleMessage{"cmd=MQTT\r\nHost=127.0.0.1\r\nPort=" + std::to_string(broker.port()) +
                                        "\r\nClientID=till-1\r\nCleanSession=1\r\n"});
        ASSERT_TRUE(waitForPage(page, "window.connAck !== undefined"));
        mqtt.client()->subscribe("till/1");
        ASSERT_TRUE(waitForPage(page, "window.subscribed === true"));
    }

    void startRelay()
    {
        // Port 0 lets the system choose a free port. The relay forwards to the site's echo route
        // and runs onRelay with [return] and [val] filled in.
        run({{"cmd", "启动服务器"},
             {"端口", "0"},
             {"回传URL", site.base() + "mst/api.php"},
             {"接收事件", "onRelay('[return]','[val]')"}});
        ASSERT_TRUE(transfers.relayServer().isRunning());
    }

    // Another program on the till calls the relay; the page's script has run once it hears back.
    void callRelay(const QString& body)
    {
        // Post blocks until the relay answers, which comes only after the page's script runs, so
        // the call is made on another thread while this one waits for it.
        std::atomic<bool> answered{false};
        std::thread caller([&] {
            httplib::Client client("127.0.0.1", transfers.relayServer().port());
            // Bounds the caller's wait to 20 s, so a relay that never answers cannot hang the
            // join.
            client.set_read_timeout(20, 0);
            client.Post("/", httplib::Params{{"body", utf8(body)}});
            answered = true;
        });
        waitUntil([&] { return answered.load(); });
        caller.join();
    }

    void storeRow(const QString& value)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databaseFile.c_str(), &db), SQLITE_OK);
        // The table is created if needed and emptied, so the select returns exactly one row
        // holding the new value.
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS t(v TEXT); DELETE FROM t;", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?)", -1, &insert, nullptr);
        const std::string bytes = utf8(value);
        // The explicit byte length binds the whole UTF-8 text. SQLITE_TRANSIENT makes SQLite copy
        // it before the local string goes away.
        sqlite3_bind_text(insert, 1, bytes.c_str(), int(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
};

// One place where the host puts outside text into a template: the forms pages
// write for it, how to make the host run it with a text (false when the place
// cannot carry that text), and what the page must receive.
struct Place {
    const char* name;
    QStringList templates;
    // Returns false to skip a text the place cannot carry; the loop then checks nothing for that
    // case.
    std::function<bool(const QString& templ, const QString& text)> drive;
    // The string the page's received entry must equal for the given hostile text.
    std::function<QString(const QString& text)> received;
};

}  // namespace

TEST_F(OutsideTextInPage, ReachesThePageAsTextAndNeverRunsInAnyTemplateForm)
{
    // The scale, broker and relay are set up once and shared by every place and case below.
    connectScale();
    connectBroker();
    startRelay();
    // [val] is the placeholder the host fills. Pages write it inside double, single or template
    // quotes, or inside String.raw, where no escape applies.
    const QString quoted = QStringLiteral("record(\"[val]\")");
    const QString singleQuoted = QStringLiteral("record('[val]')");
    const QString templateLiteral = QStringLiteral("record(`[val]`)");
    const QString raw = QStringLiteral("record(String.raw`[val]`)");
    // Builds a failure reason that quotes the hostile text, as a report's error would.
    const QString failurePrefix = QStringLiteral("002-1:unknown band kind \"");
    // The scale block turns line breaks into codes: "a\r\nb" arrives as "a#13#10b".
    const auto inCodePageWithLineBreakCodes = [](const QString& text) {
        return inCodePage(text).replace(QChar('\r'), QStringLiteral("#13")).replace(QChar('\n'), QStringLiteral("#10"));
    };

    const Place places[] = {
        {"print end stage",
         {quoted, raw},
         [&](const QString& templ, const QString& text) {
             // The result is set in the code page before the command runs, because the reporting
             // command reads printStage when it reports.
             printStage = codec::utf16ToAnsi(failurePrefix + text + "\"");
             run({{"cmd", "打印"}, {"事件_打印结束", utf8(templ)}});
             return true;
         },
         [&](const QString& text) { return withoutQuoteCharacters(failurePrefix + text + "\""); }},
        {"terminal number",
         {quoted, raw},
         [&](const QString& templ, const QString& text) {
             if (holdsLineBreak(text))
                 return false;  // a settings value holds no line break
             // Setting and reading are two separate commands. The read-back goes through the
             // settings file, so the expectation reads that file too.
             run({{"设置终端号", utf8(text)}});
             run({{"获取终端号", utf8(templ)}});
             return true;
         },
         [&](const QString&) {  // as the settings file reads it back (outer quotes go)
             return withoutQuoteCharacters(
                 codec::ansiToUtf16(tempSettings.readText(gbk("终端设置"), gbk("终端号"), "")));
         }},
        {"input panel change",
         {quoted, singleQuoted, templateLiteral},
         [&](const QString& templ, const QString& text) {
             // The change script is cleared after its run so that no later case triggers it.
             state.panelChangeScript = codec::utf16ToAnsi(templ);
             terminalWindow.setPanelText(text);
             keyScripts.runChangeScript();
             state.panelChangeScript.clear();
             return true;
         },
         inCodePage},
        {"hotkey",
         {quoted, singleQuoted, templateLiteral},
         [&](const QString& templ, const QString& text) {
             terminalWindow.setPanelText(text);
             state.hotkeyScripts["K_F2"] = codec::utf16ToAnsi(templ);
             keyScripts.runHotkey("K_F2");
             return true;
         },
         inCodePage},
        {"scale block",
         {singleQuoted, quoted, templateLiteral},
         [&](const QString& templ, const QString& text) {
             // Registers the template, then sends the text as if from the scale. A failed send
             // returns false, which skips the case.
             run({{"读电子秤", utf8(templ)}});
             return scaleLine.sendFromDevice(QByteArray::fromStdString(codec::utf16ToAnsi(text)));
         },
         inCodePageWithLineBreakCodes},
        {"download end",
         {"record(\"[file]\",[code])", "record('[file]',[code])", "record(`[file]`,[code])"},
         [&](const QString& templ, const QString& text) {
             // Nothing listens on port 1, so the download fails and the end event fires with the
             // save path in [file] and a result in [code].
             run({{"cmd", "下载"},
                  {"下载地址", "http://127.0.0.1:1/none"},
                  {"保存路径", utf8(dir.filePath(text))},
                  {"事件_下载结束", utf8(templ)}});
             return true;
         },
         [&](const QString& text) { return inCodePage(dir.filePath(text)); }},
        {"relay",
         {"onRelay('[return]','[val]')"},
         [&](const QString&, const QString& text) {
             callRelay(text);
             return true;
         },
         inCodePage},
        {"MQTT message",
         {"MQTT_Publish"},
         [&](const QString&, const QString& text) { return broker.publish(QStringLiteral("till/1"), text.toUtf8()); },
         [](const QString& text) { return text; }},
        {"delivered value",
         {"record([val])"},
         [&](const QString& templ, const QString& text) {
             // Fills [val] in the template with the text under the key v, as the host does with
             // any answer value.
             bridge.deliverValue(templ, QStringLiteral("[val]"), text, QStringLiteral("v"));
             return true;
         },
         inCodePage},
        {"ODBC row",
         {"rows([val])"},
         [&](const QString& templ, const QString& text) {
             storeRow(text);
             // runStatement's result drives the case, and rows reads the selected column v from
             // the event's data.
             return database.runStatement(ConsoleMessage{"connectionString=Driver=SQLite3;Database=" + databaseFile +
                                                         "\r\nreturn=" + utf8(templ) + "\r\nSQL=select v from t\r\n"});
         },
         inCodePage},
    };

    for (const Place& place : places) {
        for (const QString& templ : place.templates) {
            for (const auto& hostile : kTexts) {
                SCOPED_TRACE(std::string(place.name) + " in " + utf8(templ) + ": " + hostile.what);
                // Counts existing entries so each case checks only what it added.
                const int before = evaluate(page, "received.length").toInt();
                if (!place.drive(templ, hostile.text))
                    continue;
                // Stops at either outcome, a new entry or a script that ran, or after 5000 ms. The
                // checks below report which one happened.
                waitForPage(page, QStringLiteral("received.length > %1 || 'ran' in window").arg(before), 5000);
                EXPECT_FALSE(evaluate(page, "'ran' in window").toBool()) << "the text ran as script";
                // Exactly one new entry means the text neither split into several calls nor
                // dropped the call.
                EXPECT_EQ(evaluate(page, QStringLiteral("received.length - %1").arg(before)).toInt(), 1);
                EXPECT_EQ(evaluate(page, QStringLiteral("received[%1]").arg(before)).toString().toStdString(),
                          place.received(hostile.text).toStdString());
                // Clears the flag so that one case that runs script does not fail every later
                // case.
                evaluate(page, "delete window.ran");
            }
        }
    }
}
