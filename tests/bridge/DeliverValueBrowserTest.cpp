// Values delivered into a real page arrive as the page variable the callback sees.

#include "bridge/ScriptBridge.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "support/BrowserHarness.h"
#include "support/TestSupport.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

class DeliverValueInPage : public ::testing::Test {
protected:
    QWebEngineProfile profile;  // off the record
    QWebEnginePage page{&profile};
    BrowserScriptTarget target{page, TrustedOrigins({"file:///"})};
    ScriptBridge bridge{target};

    void SetUp() override { ASSERT_TRUE(loadAndWait(page, QUrl::fromLocalFile(fixturePath("page.html")))); }

    // Delivers and waits until the callback has run; returns what the callback received.
    QString deliver(const QString& value, const QString& variable = QStringLiteral("v"))
    {
        // Clearing the record first lets the wait below count only this one delivery.
        evaluate(page, "calls = []");
        bridge.deliverValue(QStringLiteral("record([val])"), QStringLiteral("[val]"), value, variable);
        // If the callback never runs, this check fails, and the read that follows returns whatever
        // calls[0] holds.
        EXPECT_TRUE(waitForPage(page, "calls.length === 1"));
        return evaluate(page, "calls[0]").toString();
    }
};

}  // namespace

TEST(BrowserScriptTarget, NothingReachesThePageBeforeItsFirstNavigation)
{
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    BrowserScriptTarget target(page, TrustedOrigins({"file:///"}));
    ScriptBridge bridge(target);
    EXPECT_FALSE(target.runsScripts());
    bridge.runScript("window.name = 'early'");
    ASSERT_TRUE(loadAndWait(page, QUrl::fromLocalFile(fixturePath("page.html"))));
    EXPECT_TRUE(target.runsScripts());
    // The early script was neither run before navigation nor replayed after it, because
    // window.name survives a navigation and would still read 'early'.
    EXPECT_EQ(evaluate(page, "window.name").toString(), QString());
    bridge.runScript("window.name = 'late'");
    EXPECT_TRUE(waitForPage(page, "window.name === 'late'"));
}

TEST_F(DeliverValueInPage, ValuesArriveUnchanged)
{
    const struct {
        const char* what;
        QString value;
        QString expected;
    } cases[] = {
        {"one full piece", QString(10240, 'x'), QString(10240, 'x')},
        {"a piece and one unit", QString(10240, 'x') + "y", QString(10240, 'x') + "y"},
        {"line ends", QStringLiteral("a\r\nb\nc\r"), QStringLiteral("a\r\nb\nc\r")},
        {"backslash quote", QStringLiteral("\\\"';</script>"), QStringLiteral("\\\"';</script>")},
        {"Chinese", QStringLiteral("收银台：合计 ￥12.50"), QStringLiteral("收银台：合计 ￥12.50")},
        {"outside the code page", QStringLiteral("a😀b\u0E01"), QStringLiteral("a?b?")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(deliver(c.value), c.expected) << c.what;
}

TEST_F(DeliverValueInPage, ALongChineseValueSplitsOnCodeUnitsNotBytes)
{
    QString value;
    // Here 30000 units cycle through 500 CJK characters starting at U+4E00; each is one UTF-16
    // unit but several code-page bytes.
    for (int i = 0; i < 30000; ++i)
        value += QChar(0x4E00 + (i % 500));
    // An empty variable name makes the bridge use its default variable, which the next line reads
    // back by its length.
    EXPECT_EQ(deliver(value, QString()), value);
    EXPECT_EQ(evaluate(page, "qv_temp_var.length").toInt(), 30000);  // the default variable
}
