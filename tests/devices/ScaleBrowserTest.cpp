// Blocks from the scale reach a real page through the real bridge: the page's
// template runs once per block and gets the block's text, line breaks as the
// codes "#13" and "#10", quotes and all.

#include "DeviceRig.h"
#include "platform/browser/BrowserScriptTarget.h"
#include "support/BrowserHarness.h"
#include "support/PtyPair.h"
#include "support/TestSupport.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace test_support;

// Drives one page through the real browser target. It loads the fixture page and connects the
// scale to one end of a pty pair. Then each case registers a template, sends one block from the
// device end, waits until the page's calls array holds one entry and compares that entry's text. A
// final check shows that no block's text ran as script.
TEST(ScaleInThePage, EachBlockRunsTheTemplateWithTheBlocksTextInIt)
{
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    BrowserScriptTarget target(page, TrustedOrigins({"file:///"}));
    DeviceRig rig(target);
    PtyPair line;
    ASSERT_TRUE(line.start());
    ASSERT_TRUE(loadAndWait(page, QUrl::fromLocalFile(fixturePath("page.html"))));
    rig.run({{"cmd", "连接电子秤"}, {"串口", line.hostPort().toStdString()}});
    // An empty dialog list means the connect to the pty succeeded.
    ASSERT_TRUE(rig.dialogs.messages.empty());

    const struct {
        const char* what;
        const char* templ;
        QByteArray block;
        QString received;
    } cases[] = {
        {"a weight and its line end", "record('[val]')", "  1.234kg\r\n", QStringLiteral("  1.234kg#13#10")},
        {"a template on two lines", "record(['[val]', 'a\r\nb'])", "7", QStringLiteral("7,a#13#10b")},
        {"quotes", "record(\"[val]\")", "it's \"5\"", QStringLiteral("it's \"5\"")},
        {"an attempt to run script", "record('[val]')", "');window.owned=1;('", QStringLiteral("');window.owned=1;('")},
        {"a backslash", "record('[val]')", "a\\b", QStringLiteral("a\\b")},
        {"Chinese", "record('[val]')", QByteArray::fromStdString(gbk("净重 5.0")), QStringLiteral("净重 5.0")},
    };
    for (const auto& c : cases) {
        // Emptying calls first lets the wait for length 1 see only this case's call, not the one
        // before it.
        evaluate(page, QStringLiteral("calls = []"));
        rig.run({{"读电子秤", c.templ}});
        ASSERT_TRUE(line.sendFromDevice(c.block));
        ASSERT_TRUE(waitForPage(page, QStringLiteral("calls.length === 1"))) << c.what;
        EXPECT_EQ(evaluate(page, QStringLiteral("String(calls[0])")).toString(), c.received) << c.what;
    }
    // window.owned would exist only if a block had broken out of its string literal, as the fourth
    // case tries to.
    EXPECT_FALSE(evaluate(page, QStringLiteral("'owned' in window")).toBool());
}
