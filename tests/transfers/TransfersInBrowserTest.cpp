// Transfers with a real page in the real browser. Downloads the browser starts:
// the save dialog is asked with the suggested name, and the page's qv_down hears
// of every change of the download, with the file where the dialog said. The
// relay: what a caller sends reaches the page's template as the same text,
// quotes and all.

#include "bridge/ScriptBridge.h"
#include "commands/CommandObject.h"
#include "doubles/AnsweringSaveFileDialog.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "platform/browser/BrowserDownloads.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "support/BrowserHarness.h"
#include "support/LocalHttpServer.h"
#include "support/PostAttemptsPage.h"
#include "support/TestSupport.h"
#include "transfers/TransferCommands.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace test_support;

namespace {

// Each piece is 64 KiB, and the file is 24 of them (1,572,864 bytes), so the browser has many
// chunks over which to report progress.
constexpr size_t kPiece = 64 * 1024;
constexpr size_t kSize = 24 * kPiece;

// qv_down only collects each update for later reading, while onRelay undoes form-style encoding
// ('+' back to a space, then percent-decoding) and stores the pair as [answer, body].
const char* kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>
<a id="file" href="/files/report.bin">report</a>
<script>
window.downs = [];
function qv_down(update) { downs.push(update); }
window.relayed = [];
function onRelay(answer, body) {
  const decode = (text) => decodeURIComponent(text.replace(/\+/g, ' '));
  relayed.push([decode(answer), decode(body)]);
}
</script></body></html>)";

// Counts posts to /mst/api.php across all tests in the process; the cross-site test resets it
// before it checks for zero.
std::atomic<int> forwards{0};  // requests that reached the shop's service

class DownloadInBrowser : public ::testing::Test {
protected:
    LocalHttpServer site{[](httplib::Server& routes) {
        routes.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPage, "text/html"); });
        // Echoes the posted body behind "got ", so a test can tell that an answer came back
        // through this service.
        routes.Post("/mst/api.php", [](const httplib::Request& req, httplib::Response& res) {
            ++forwards;
            res.set_content("got " + req.get_param_value("body"), "text/plain");
        });
        // Slowly, so the browser has progress to report between start and end.
        routes.Get("/files/report.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Disposition", "attachment; filename=\"report.bin\"");
            res.set_content_provider(kSize, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(std::chrono::milliseconds(40));
                                         // The letter comes from the piece's index, so offset 0
                                         // gives 'a' and offset 65536 gives 'b'; the saved file
                                         // must therefore begin with "aaa".
                                         const std::string piece(kPiece, char('a' + offset / kPiece));
                                         sink.write(piece.data(), piece.size());
                                         return true;
                                     });
        });
    }};
    QTemporaryDir dir;
    QWebEngineProfile profile;  // off the record
    QWebEnginePage page{&profile};
    // Only the site's own base is given as a trusted origin for scripts.
    BrowserScriptTarget scriptTarget{page, TrustedOrigins({site.base()})};
    ScriptBridge bridge{scriptTarget};
    AnsweringSaveFileDialog saveDialog;
    // The downloads object puts every save question to saveDialog, and each test sets that
    // dialog's answer before the click.
    BrowserDownloads downloads{&profile, saveDialog};
    RecordingDialogs dialogs;
    RecordingMainWindow window;
    // Relay commands post through the bridge into page, with recording doubles standing in for
    // dialogs and the window.
    TransferCommands transfers{bridge, dialogs, window, &downloads, ""};

    // Each test starts with the site's page loaded; a failed load stops the test before its body
    // runs.
    void SetUp() override { ASSERT_TRUE(loadAndWait(page, QUrl(QString::fromStdString(site.base())))); }

    QJsonArray updates()
    {
        return QJsonDocument::fromJson(evaluate(page, "JSON.stringify(downs)").toByteArray()).array();
    }
    // end_time stays the empty string until a download ends, so this waits for the latest update
    // to carry an end time.
    bool lastHasEnded() { return waitForPage(page, "downs.length > 0 && downs[downs.length - 1].end_time !== ''"); }
};

}  // namespace

TEST_F(DownloadInBrowser, ThePageHearsOfEveryChangeWithOneIdAndGrowingBytes)
{
    const QString chosen = dir.filePath(QStringLiteral("saved report.bin"));
    // The chosen name contains a space, and every update's FullPath must equal it exactly.
    saveDialog.answer = [&](const QString&) { return std::optional<QString>(chosen); };
    // end_time has only whole seconds, so the truncated time can fall before this instant; moving
    // the bound back one second keeps the comparison from failing on that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    evaluate(page, "document.getElementById('file').click()");
    ASSERT_TRUE(lastHasEnded());

    // The dialog must be asked exactly once, with a suggestion ending in the server's attachment
    // name.
    ASSERT_EQ(saveDialog.offered.size(), 1);
    EXPECT_TRUE(saveDialog.offered[0].endsWith("/report.bin")) << saveDialog.offered[0].toStdString();
    const QJsonArray all = updates();
    ASSERT_GE(all.size(), 3) << "started, under way and finished";
    const QJsonObject first = all.first().toObject();
    // QJsonObject keeps its keys sorted, which is why they are listed alphabetically here.
    EXPECT_EQ(first.keys(), (QStringList{"FullPath", "ReceivedBytes", "Url", "end_time", "id"}));
    qint64 previous = -1;
    for (const auto& each : all) {
        const QJsonObject update = each.toObject();
        EXPECT_EQ(update["id"], first["id"]);
        // Received bytes may repeat between updates but must never fall.
        EXPECT_GE(update["ReceivedBytes"].toInteger(), previous);
        previous = update["ReceivedBytes"].toInteger();
        EXPECT_EQ(update["FullPath"].toString(), chosen);
        EXPECT_EQ(update["Url"].toString(), QString::fromStdString(site.base()) + "files/report.bin");
    }
    EXPECT_EQ(first["end_time"].toString(), "") << "no end time before the end";
    EXPECT_EQ(previous, qint64(kSize));
    const QString ended = all.last().toObject()["end_time"].toString();
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(ended).hasMatch())
        << ended.toStdString();
    EXPECT_GE(QDateTime::fromString(ended, "yyyy-MM-dd HH:mm:ss"), before);
    // The file on disk may still be short when the page hears of the end, so the test waits for
    // its full size.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(chosen).size() == qint64(kSize); }));
    EXPECT_EQ(readFile(chosen).left(3), "aaa");
}

TEST_F(DownloadInBrowser, CancellingTheSaveDialogCancelsTheDownloadAndSaysSo)
{
    // Returning no path stands for the user cancelling the dialog.
    saveDialog.answer = [](const QString&) { return std::nullopt; };
    evaluate(page, "document.getElementById('file').click()");
    ASSERT_TRUE(lastHasEnded());
    const QJsonArray all = updates();
    // A cancelled download yields a single, already ended update with zero bytes, and nothing is
    // written to the folder.
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].toObject()["ReceivedBytes"].toInteger(), 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(DownloadInBrowser, ARelayedBodyWithQuotesReachesThePageTemplateIntact)
{
    // Port "0" is sent, and the port actually used is read back from relayServer(); [return] and
    // [val] in the event template stand for the service's answer and the posted body.
    transfers.startRelayServer(CommandObject(nlohmann::ordered_json{{"端口", "0"},
                                                                    {"回传URL", site.base() + "mst/api.php"},
                                                                    {"接收事件", "onRelay('[return]','[val]')"}}));
    ASSERT_TRUE(transfers.relayServer().isRunning());
    // The body mixes CJK text, single and double quotes, a backslash, a percent sign, a tag and an
    // entity, so any lost escaping would change it.
    const std::string body = "会员 O'Brien \"VIP\" \\ 50% <b>&amp;";
    std::string answer;
    // The blocking client runs on its own thread while the main thread waits on the page.
    std::thread caller([&] {
        httplib::Client client("127.0.0.1", transfers.relayServer().port());
        client.set_read_timeout(20, 0);
        if (auto reply = client.Post("/", httplib::Params{{"body", body}}))
            answer = reply->body;
    });
    const bool told = waitForPage(page, "relayed.length === 1");
    // Joining before the assertion means an early return cannot leave a joinable thread, which
    // would end the process.
    caller.join();
    ASSERT_TRUE(told);
    EXPECT_EQ(answer, "got " + body);
    EXPECT_EQ(evaluate(page, "relayed[0][1]").toString().toStdString(), body);
    EXPECT_EQ(evaluate(page, "relayed[0][0]").toString().toStdString(), "got " + body);
}

TEST_F(DownloadInBrowser, APageOfAnotherSiteReachesNeitherTheServiceNorThePage)
{
    LocalHttpServer elsewhere{[](httplib::Server& routes) {
        routes.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(postAttemptsPage(), "text/html");
        });
    }};
    transfers.startRelayServer(CommandObject(nlohmann::ordered_json{{"端口", "0"},
                                                                    {"回传URL", site.base() + "mst/api.php"},
                                                                    {"接收事件", "onRelay('[return]','[val]')"}}));
    ASSERT_TRUE(transfers.relayServer().isRunning());
    // The other site's page shares the same profile as the trusted page.
    QWebEnginePage other{&profile};
    ASSERT_TRUE(loadAndWait(other, QUrl(QString::fromStdString(elsewhere.base()))));
    const QString relay = QStringLiteral("http://127.0.0.1:%1/").arg(transfers.relayServer().port());
    const struct {
        const char* call;
        const char* outcome;
    } cases[] = {{"viaImage('%1', 'body', 'x')", "image done"},
                 {"viaNoCorsFetch('%1', 'body', 'x')", "fetch done"},
                 {"viaForm('%1', 'body', 'x')", "form done"},
                 {"viaFetch('%1', 'body', 'x')", "fetch failed"}};
    // Earlier tests may have posted to the service, so the counter is cleared first.
    forwards = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // outcomes is reset before each case so that the wait below sees only this case's result.
        evaluate(other, "outcomes = []; " + QString::fromUtf8(c.call).arg(relay));
        ASSERT_TRUE(waitForPage(other, "outcomes.length === 1"));
        EXPECT_EQ(evaluate(other, "outcomes[0]").toString(), QString::fromUtf8(c.outcome));
    }
    EXPECT_EQ(forwards, 0) << "nothing reached the shop's service";
    EXPECT_EQ(evaluate(page, "relayed.length").toInt(), 0) << "the page's relay script never ran";
}
