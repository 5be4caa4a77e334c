// The local command server against a real Chromium: what a page of another site
// can send it (an image, a no-cors fetch, a form) reaches nothing, while a
// trusted page's fetch is served and may read the reply. Both sites are served
// on 127.0.0.1; the untrusted one is reached by the name "localhost", which
// makes it another site to the browser.

#include "bridge/LocalCommandServer.h"
#include "bridge/LocalRequestGuard.h"
#include "common/TrustedOrigins.h"
#include "support/BrowserHarness.h"
#include "support/LocalHttpServer.h"
#include "support/PostingPage.h"
#include "support/TestSupport.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

const std::string kCommand = R"(cmd_body={"cmd":"打开文件","文件名":"/bin/sh"})";

class LocalServerInBrowser : public ::testing::Test {
protected:
    LocalHttpServer site{[](httplib::Server& routes) {
        routes.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kPostingPage, "text/html");
        });
    }};
    std::vector<std::string> received;  // texts that reached the command channel, in the code page
    const std::vector<std::string> justTheCommand{gbk(kCommand.c_str())};
    LocalCommandServer server{[this](const std::string& ansiText) { received.push_back(ansiText); }};
    QWebEngineProfile profile;  // off the record
    QWebEnginePage page{&profile};

    void startServer(const std::string& token = {})
    {
        ASSERT_TRUE(server.start("127.0.0.1", 0, LocalRequestGuard(TrustedOrigins({site.base()}), token)));
    }

    QUrl trustedPage() const { return QUrl(QString::fromStdString(site.base())); }
    QUrl untrustedPage() const { return QUrl(QStringLiteral("http://localhost:%1/").arg(site.port())); }

    // Opens `where`, runs `call` (a function of the page, given the server's
    // address and the command) and returns how the page saw it end.
    QString sendFrom(const QUrl& where, const QString& call)
    {
        EXPECT_TRUE(loadAndWait(page, where));
        const QString serverAddress = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        evaluate(page, call.arg(serverAddress, QString::fromStdString(kCommand)));
        EXPECT_TRUE(waitForPage(page, "outcomes.length === 1"));
        return evaluate(page, "outcomes[0]").toString();
    }
};

}  // namespace

TEST_F(LocalServerInBrowser, AnotherSitesPageReachesNothingAndATrustedPageIsServed)
{
    startServer();
    const QString accepted = QString::fromUtf8(LocalCommandServer::kAcceptedBody);
    const struct {
        const char* what;
        bool trusted;
        const char* call;
        QString outcome;
        bool reaches;
    } cases[] = {
        {"an image on another site's page", false, "viaImage('%1', 'cmd', '%2')", "image done", false},
        {"a no-cors post from another site's page", false, "viaNoCorsFetch('%1', 'cmd', '%2')", "fetch done", false},
        {"a form another site's page posts", false, "viaForm('%1', 'cmd', '%2')", "form done", false},
        {"a fetch from another site's page", false, "viaFetch('%1', 'cmd', '%2')", "fetch failed", false},
        // An image sends no Origin, so not even a trusted page's image is served.
        {"an image on a trusted page", true, "viaImage('%1', 'cmd', '%2')", "image done", false},
        {"a form a trusted page posts", true, "viaForm('%1', 'cmd', '%2')", "form done", true},
        {"a trusted page's fetch, which may read the reply", true, "viaFetch('%1', 'cmd', '%2')", accepted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        EXPECT_EQ(sendFrom(c.trusted ? trustedPage() : untrustedPage(), QString::fromUtf8(c.call)), c.outcome);
        EXPECT_EQ(received, c.reaches ? justTheCommand : std::vector<std::string>{});
    }
}

TEST_F(LocalServerInBrowser, ATrustedPageSendsTheTokenAfterTheBrowserHasAsked)
{
    startServer("till-7");
    EXPECT_EQ(sendFrom(trustedPage(), "viaFetch('%1', 'cmd', '%2', 'till-7')"), QString::fromUtf8(LocalCommandServer::kAcceptedBody));
    EXPECT_EQ(received, justTheCommand);
    received.clear();
    EXPECT_EQ(sendFrom(trustedPage(), "viaFetch('%1', 'cmd', '%2', 'till-8')"), QStringLiteral("fetch failed"));
    EXPECT_EQ(sendFrom(trustedPage(), "viaFetch('%1', 'cmd', '%2')"), QStringLiteral("fetch failed"));
    EXPECT_TRUE(received.empty());
}
