// The template update window against a real HTTP server on 127.0.0.1: what it
// shows while the body arrives, that a failed download never harms the
// template already there, and where the download may go.

#include "doubles/RecordingDialogs.h"
#include "support/LocalHttpServer.h"
#include "support/OwnLoopbackServer.h"
#include "support/TestSupport.h"
#include "templates/MarketText.h"
#include "templates/TemplateUpdateWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// 300 KiB, so the chunked route sends it in 19 pieces of at most 16 KiB: 18 full ones and one of
// 12288 bytes.
const QByteArray kTemplate = QByteArray(300 * 1024, 'T');

void addRoutes(httplib::Server& server)
{
    server.Get("/sized.rmf", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kTemplate.toStdString(), "application/octet-stream");
    });
    server.Get("/unsized.rmf", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called with the count of bytes sent so far; each call writes at most 16
        // KiB from that offset and calls done at the end. At offset 294912 it writes the last
        // 12288 bytes.
        res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
            if (offset < size_t(kTemplate.size()))
                sink.write(kTemplate.constData() + offset, std::min<size_t>(16 * 1024, kTemplate.size() - offset));
            else
                sink.done();
            // Returning true keeps the response going; httplib takes false as a failure.
            return true;
        });
    });
    server.Get("/slow.rmf", [](const httplib::Request&, httplib::Response& res) {
        // 600 ms, long enough that a 50 ms timer must fire during the download if the main thread
        // keeps running.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        res.set_content("slow", "application/octet-stream");
    });
    // Sends nothing until the host should have given up on it.
    server.Get("/silent.rmf", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::seconds(20));
        res.set_content(kTemplate.toStdString(), "application/octet-stream");
    });
    // A relative redirect to the same server, which must be followed.
    server.Get("/moved.rmf", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/sized.rmf"); });
    server.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(req.get_param_value("to"));
    });
    server.Get("/gone.rmf", [](const httplib::Request&, httplib::Response& res) {
        // A 404 with a body: the body must not be taken for a template.
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
}

class UpdateWindow : public ::testing::Test {
protected:
    test_support::LocalHttpServer server{addRoutes};
    QTemporaryDir dir;
    RecordingDialogs dialogs;
    TemplateUpdateWindow window{dialogs};
    QString target = dir.filePath(QStringLiteral("receipt.rmf"));
    QList<int> positions;

    void SetUp() override
    {
        QObject::connect(window.progressBar(), &QProgressBar::valueChanged, [this](int v) { positions << v; });
        window.show();
    }
    QString address(const char* path) const { return QString::fromStdString(server.base()) + QString::fromUtf8(path); }
    // An address of this server that answers with a redirect to `location`.
    QString redirectTo(const std::string& location) const
    {
        // The location is percent-encoded as a single query value, so its own colon, slashes and ?
        // do not break up the redirect's query.
        return address("redirect?to=") + QUrl::toPercentEncoding(QString::fromStdString(location));
    }
};

}  // namespace

TEST_F(UpdateWindow, LooksAsTheTillExpects)
{
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("模版升级"));
    EXPECT_EQ(window.size(), QSize(445, 100));
    // Equal minimum and maximum sizes are how a fixed border shows in Qt.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "the border is fixed";
    EXPECT_FALSE(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window.statusLabel()->text(), QString::fromUtf8("正在下载模板......"));
    EXPECT_FALSE(window.progressBar()->isTextVisible());
}

TEST_F(UpdateWindow, ShowsProgressAndReplacesTheTemplateOnceTheWholeBodyIsIn)
{
    // sized announces its length, unsized is chunked without one, and moved redirects to sized;
    // each must end with the whole body in place.
    for (const char* path : {"sized.rmf", "unsized.rmf", "moved.rmf"}) {
        SCOPED_TRACE(path);
        positions.clear();
        ASSERT_TRUE(test_support::writeFile(target, "old template"));
        window.show();
        // downloadAndReport returns only when it is done, so the file can be checked right after.
        window.downloadAndReport(address(path), target);
        EXPECT_EQ(test_support::readFile(target), kTemplate);
        ASSERT_FALSE(positions.isEmpty());
        // The last value is the full 307200 bytes, and values never go back.
        EXPECT_EQ(positions.last(), kTemplate.size());
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        if (QByteArray(path) == "unsized.rmf")
            EXPECT_EQ(window.progressBar()->maximum(), 0) << "no announced size, no meaningful maximum";
        else
            EXPECT_EQ(window.progressBar()->maximum(), kTemplate.size());
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_FALSE(window.isVisible()) << "the window closes after the update";
    }
}

TEST_F(UpdateWindow, AFailedDownloadLeavesTheOldFileAndSaysSo)
{
    const QString failed = QString::fromUtf8("下载失败,请检查网络是否异常！");
    test_support::OwnLoopbackServer own;
    ASSERT_TRUE(own.isRunning());
    const std::string elsewhere = "http://localhost:" + std::to_string(server.port()) + "/sized.rmf";
    // Each address must fail: none, a closed port, a 404, a server that does not answer in time, a
    // file URL, a redirect to another origin, and the host's own port reached in three ways.
    const QString addresses[] = {QString(), QStringLiteral("http://127.0.0.1:1/receipt.rmf"), address("gone.rmf"),
                                 address("silent.rmf"), QStringLiteral("file:///etc/hostname"),
                                 // another host name, though the same server: another origin
                                 redirectTo(elsewhere),
                                 // a port the host itself listens on, named or reached by a redirect
                                 QString::fromStdString(own.base() + "receipt.rmf"),
                                 QString::fromStdString("http://localhost:" + std::to_string(own.port()) + "/"),
                                 redirectTo(own.base() + "?cmd=x")};
    for (const QString& from : addresses) {
        SCOPED_TRACE(from.toStdString());
        ASSERT_TRUE(test_support::writeFile(target, "old template"));
        dialogs.messages.clear();
        window.show();
        window.downloadAndReport(from, target);
        // The old bytes survive every failure, so nothing may be written to the target before the
        // download succeeds.
        EXPECT_EQ(test_support::readFile(target), "old template");
        EXPECT_EQ(window.statusLabel()->text(), failed);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, failed);
        EXPECT_EQ(dialogs.messages[0].caption, QString::fromUtf8("系统提示"));
    }
    // None of the three own-port addresses reached the host's server.
    EXPECT_EQ(own.requests(), 0);
}

TEST_F(UpdateWindow, AProxyIsNeverAskedForAPortTheHostListensOn)
{
    // Counts what the proxy receives; it answers any path with the template, so a proxied request
    // would succeed.
    std::atomic<int> proxied{0};
    test_support::LocalHttpServer proxy{[&proxied](httplib::Server& s) {
        s.Get(".*", [&proxied](const httplib::Request&, httplib::Response& res) {
            ++proxied;
            res.set_content(kTemplate.toStdString(), "application/octet-stream");
        });
    }};
    test_support::OwnLoopbackServer own;
    ASSERT_TRUE(own.isRunning());
    // The update takes its proxy from the environment.
    struct ProxyFromEnvironment {
        // Sets http_proxy for the rest of the test and removes it on exit, so later tests download
        // directly.
        explicit ProxyFromEnvironment(const std::string& address) { qputenv("http_proxy", address.c_str()); }
        ~ProxyFromEnvironment() { qunsetenv("http_proxy"); }
    } throughProxy(proxy.base());

    ASSERT_TRUE(test_support::writeFile(target, "old template"));
    // The host's own port is refused even through a proxy, and the proxy never sees the request.
    EXPECT_EQ(window.download(QString::fromStdString(own.base() + "receipt.rmf"), target), DownloadOutcome::Failed);
    EXPECT_EQ(window.download(QString::fromStdString("http://localhost:" + std::to_string(own.port()) + "/"), target),
              DownloadOutcome::Failed);
    EXPECT_EQ(proxied, 0);
    EXPECT_EQ(test_support::readFile(target), "old template");

    // An ordinary address goes through the proxy, exactly once.
    EXPECT_EQ(window.download(address("sized.rmf"), target), DownloadOutcome::Installed) << "any other address";
    EXPECT_EQ(proxied, 1);
}

TEST_F(UpdateWindow, ADigestGivenLetsOnlyThatFileIn)
{
    // TextMd5Hex gives upper-case hex; the cases check that the comparison ignores letter case and
    // that any mismatch, even text that is no digest, leaves the old file.
    const std::string digest = TextMd5Hex(kTemplate.toStdString());
    const struct {
        const char* why;
        std::string expected;
        DownloadOutcome outcome;
    } cases[] = {
        {"no digest: any file", "", DownloadOutcome::Installed},
        {"the file's digest", digest, DownloadOutcome::Installed},
        {"the same digits in lower case", QString::fromStdString(digest).toLower().toStdString(),
         DownloadOutcome::Installed},
        {"another file's digest", TextMd5Hex("another template"), DownloadOutcome::DigestDiffers},
        {"text that is no digest", "not a digest", DownloadOutcome::DigestDiffers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(test_support::writeFile(target, "old template"));
        dialogs.messages.clear();
        window.show();
        EXPECT_EQ(window.downloadAndReport(address("sized.rmf"), target, c.expected), c.outcome);
        EXPECT_EQ(test_support::readFile(target),
                  c.outcome == DownloadOutcome::Installed ? kTemplate : QByteArray("old template"));
        EXPECT_TRUE(dialogs.messages.empty()) << "the network is fine; the caller says what was wrong";
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(UpdateWindow, AFailedDownloadOfAMissingTemplateCreatesNoFile)
{
    // No target exists before this call, and a 404 must not leave an empty file behind.
    window.downloadAndReport(address("gone.rmf"), target);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(UpdateWindow, TheMainThreadKeepsRunningWhileTheServerIsSlow)
{
    bool timerRan = false;
    // The timer can fire only if the event loop runs during downloadAndReport, which waits 600 ms
    // on slow.rmf.
    QTimer::singleShot(50, [&] { timerRan = true; });
    window.downloadAndReport(address("slow.rmf"), target);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(test_support::readFile(target), "slow");
}
