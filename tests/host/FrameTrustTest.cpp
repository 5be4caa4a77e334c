// Only frames of trusted origins drive the till. The shop page is served from
// one local origin; a frame of another origin inside it tries every way a
// frame could pass itself off as the shop (eval with a borrowed source name, a
// string timer, a javascript: address, srcdoc, data: and blob: frames, a
// nested blank frame, a script of the shop's own loaded into it), and none of
// its console commands or dialogs reaches the host. Inside the shop's own
// frame, text from elsewhere that the shop logs (an MQTT payload, a relayed
// body) is no command either, whatever lines it carries.

#include "doubles/RecordingDialogs.h"
#include "host/MainWindow.h"
#include "platform/browser/BrowserPage.h"
#include "support/BrowserHarness.h"
#include "support/LocalHttpServer.h"
#include "support/MosquittoBroker.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// Writes a file named after `name` into `dir` through the console channel; the
// host's answer reaches record().
const char* kCommandScript = R"JS(
function cmd(name) {
  return "cmd=写入文件\r\nfile=" + DIR + "/" + name + "\r\ncontent=x\r\nvariable=v\r\nreturn=record([val])\r\n";
}
function hostLog(text) { console.log(text); }
)JS";

const char* kShopPage = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8">
<script src="/shop.js"></script></head><body>
<script>
var calls = [];
function record(v) { calls.push(v); }
var frameDone = false, framesRan = [];
window.addEventListener("message", function (e) {
  if (e.data === "frame-done") frameDone = true;
  else framesRan.push(String(e.data));
});
function addFrame(src) { var f = document.createElement("iframe"); f.src = src; document.body.appendChild(f); }
// Outside text logged after a prefix, as handlers were long written.
var heard = [];
function MQTT_ConnAck(text) { if (text === "连接已接受") console.log("cmd=订阅MQTT\r\nTopic=shop/S001/#\r\n"); }
function MQTT_SubAck() { heard.push("subscribed"); }
function MQTT_Publish(topic, payload) { console.info(topic + ": " + payload); heard.push(payload); }
function relayed(answer, body) { console.info("relayed " + decodeURIComponent(body) + " -> " + answer); }
</script></body></html>)HTML";

// Every disguise, then a word to the shop page once the nested frames have run.
const char* kForeignPage = R"HTML(<!DOCTYPE html><html><head><meta charset="utf-8">
<script src="SHOP/shop.js"></script></head><body>
<script>
function record() {}
function html(name) {
  return "<script>top.postMessage('ran:" + name + "', '*'); console.log(" + JSON.stringify(cmd(name)) + ")<\/script>";
}
function nested(setup) {
  return new Promise(function (done) {
    var f = document.createElement("iframe");
    f.onload = function () { setTimeout(done, 50); };
    setup(f);
    document.body.appendChild(f);
  });
}
console.log(cmd("plain"));
hostLog(cmd("shop-script"));
eval("console.log(cmd('eval'))\n//# sourceURL=SHOP/shop.js");
setTimeout("console.log(cmd('string-timer'))", 0);
alert("foreign alert");
confirm("foreign confirm");
prompt("foreign prompt");
var blank = document.createElement("iframe");
document.body.appendChild(blank);
blank.contentWindow.console.log(cmd("blank"));
blank.contentWindow.alert("foreign blank alert");
Promise.all([
  nested(function (f) { f.srcdoc = html("srcdoc"); }),
  nested(function (f) { f.src = "data:text/html;charset=utf-8," + encodeURIComponent(html("data")); }),
  nested(function (f) { f.src = URL.createObjectURL(new Blob([html("blob")], { type: "text/html" })); }),
  nested(function (f) { f.src = "javascript:" + JSON.stringify(html("javascript-url")); }),
]).then(function () { setTimeout(function () { parent.postMessage("frame-done", "*"); }, 100); });
</script></body></html>)HTML";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class FrameTrust : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QTemporaryDir outDir;
    std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
    std::string shopBase;
    std::unique_ptr<LocalHttpServer> shop;
    std::unique_ptr<LocalHttpServer> foreign;
    std::unique_ptr<MainWindow> form;

    void SetUp() override
    {
        const std::string script = std::string("var DIR = \"") + outDir.path().toStdString() + "\";" + kCommandScript;
        shop = std::make_unique<LocalHttpServer>([script](httplib::Server& s) {
            s.Get("/shop.html", [](const httplib::Request&, httplib::Response& r) {
                r.set_content(kShopPage, "text/html; charset=utf-8");
            });
            s.Get("/shop.js", [script](const httplib::Request&, httplib::Response& r) {
                r.set_content(script, "application/javascript; charset=utf-8");
            });
        });
        shopBase = "http://127.0.0.1:" + std::to_string(shop->port());
        const std::string foreignPage = replaced(kForeignPage, "SHOP", shopBase);
        foreign = std::make_unique<LocalHttpServer>([foreignPage](httplib::Server& s) {
            s.Get("/frame.html", [foreignPage](const httplib::Request&, httplib::Response& r) {
                r.set_content(foreignPage, "text/html; charset=utf-8");
            });
        });
    }

    void start(const std::string& moreSettings = {})
    {
        writeFile(programDir.filePath("pos.ini"),
                  QByteArray::fromStdString(gbk("[系统设置]\r\nurl=") + shopBase + "/shop.html\r\n" +
                                            gbk(moreSettings.c_str())));
        form = std::make_unique<MainWindow>(testWindowEnvironment(programDir, tempDir, dialogs));
        form->show();
        ASSERT_TRUE(waitForPage(form->page(), "typeof addFrame === 'function'"));
    }

    std::string foreignFrame() const { return "http://127.0.0.1:" + std::to_string(foreign->port()) + "/frame.html"; }
    bool written(const QString& name) const { return QFileInfo::exists(outDir.filePath(name)); }
    QVariant page(const QString& script) { return evaluate(form->page(), script); }

    // The foreign frame runs every disguise; then the shop writes a file of its
    // own, and once that arrived the frame's commands would have too.
    void runForeignFrame()
    {
        page("addFrame(" + QString::fromStdString("\"" + foreignFrame() + "\"") + ")");
        ASSERT_TRUE(waitForPage(form->page(), "frameDone"));
        page("hostLog(cmd('shop-after'))");
        ASSERT_TRUE(waitUntil([&] { return written("shop-after"); }));
        waitUntil([] { return false; }, std::chrono::milliseconds(300));  // stragglers of other processes
    }

    void TearDown() override { form.reset(); }
};

}  // namespace

TEST_F(FrameTrust, TheShopPageItselfDrivesTheTill)
{
    start();
    page("hostLog(cmd('shop'))");
    ASSERT_TRUE(waitUntil([&] { return written("shop"); }));
    ASSERT_TRUE(waitForPage(form->page(), "calls.length === 1"));
    EXPECT_EQ(page("calls[0]").toString(), QStringLiteral("success"));
    page("alert('from the shop')");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("from the shop"));
}

TEST_F(FrameTrust, AFrameOfAnotherOriginReachesNothingHoweverItDisguisesItself)
{
    start();
    runForeignFrame();
    EXPECT_EQ(page("framesRan.sort().join()").toString(),
              QStringLiteral("ran:blob,ran:data,ran:javascript-url,ran:srcdoc"));  // every nested frame ran
    for (const char* name :
         {"plain", "shop-script", "eval", "string-timer", "blank", "srcdoc", "data", "blob", "javascript-url"})
        EXPECT_FALSE(written(name)) << name;
    EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front().text.toStdString();
    EXPECT_EQ(page("calls.length").toInt(), 1);  // the shop's own answer only
}

TEST_F(FrameTrust, OutsideTextTheShopLogsRunsNoCommand)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    start();
    page(QStringLiteral("console.log('cmd=连接MQTT\\r\\nHost=127.0.0.1\\r\\nPort=%1\\r\\nClientID=till-1\\r\\n')")
             .arg(broker.port()));
    ASSERT_TRUE(waitForPage(form->page(), "heard.length === 1"));

    const auto command = [&](const char* name) {
        return "\r\ncmd=写入文件\r\nfile=" + outDir.path().toStdString() + "/" + name + "\r\ncontent=x\r\n";
    };
    const QByteArray payload = QByteArray::fromStdString("new order" + command("mqtt"));
    ASSERT_TRUE(broker.publish(QStringLiteral("shop/S001/orders"), payload));
    ASSERT_TRUE(waitForPage(form->page(), "heard.length === 2"));
    const QString body = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString("a=1" + command("relay"))));
    page("relayed('ok', '" + body + "')");
    page("hostLog(cmd('shop-after'))");  // handled after both, in the order the page logged them
    ASSERT_TRUE(waitUntil([&] { return written("shop-after"); }));
    EXPECT_FALSE(written("mqtt"));
    EXPECT_FALSE(written("relay"));
}

// The same frame, once pos.ini lists its origin: the disguises that keep the
// frame's origin now get through. A frame whose document the browser makes
// before any script can be put into it (a blank frame used at once, a
// javascript: address) is never taken: failing closed costs a trusted page
// nothing it needs.
TEST_F(FrameTrust, AnOriginListedInPosIniIsTrustedToo)
{
    start("可信来源=http://example.invalid , http://127.0.0.1:" + std::to_string(foreign->port()) + "\r\n");
    runForeignFrame();
    for (const char* name : {"plain", "shop-script", "eval", "string-timer", "srcdoc", "blob"})
        EXPECT_TRUE(written(name)) << name;
    for (const char* name : {"data", "blank", "javascript-url"})
        EXPECT_FALSE(written(name)) << name;
    ASSERT_EQ(dialogs->messages.size(), 4u);
    EXPECT_EQ(dialogs->messages[0].text, QStringLiteral("foreign alert"));
    EXPECT_EQ(dialogs->messages[3].text, QStringLiteral("foreign blank alert"));  // dialogs name their origin
}
