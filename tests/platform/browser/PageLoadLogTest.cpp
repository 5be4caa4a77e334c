// A page that fails to load is logged once, by an address that keeps its query
// (where tokens travel) out of the log.

#include "platform/browser/BrowserPage.h"
#include "support/BrowserHarness.h"
#include "support/CapturedLog.h"

#include <QTcpServer>
#include <QUrl>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

TEST(ThePage, ThatFailsToLoadIsLoggedOnceWithoutItsQuery)
{
    const CapturedLog log;
    quint16 closedPort = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    {
        QWebEngineProfile profile;  // off the record
        BrowserPage page(&profile);
        EXPECT_FALSE(
            loadAndWait(page, QUrl(QStringLiteral("http://127.0.0.1:%1/pos.php?token=pin4711").arg(closedPort))));
    }

    const QString text = log.text();
    const QString line = QStringLiteral(
                             "warning till.browser: the page failed to load: http://127.0.0.1:%1/pos.php?***")
                             .arg(closedPort);
    EXPECT_EQ(text.count(line), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("pin4711")));
}

}  // namespace
