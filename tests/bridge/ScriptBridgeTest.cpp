#include "bridge/ScriptBridge.h"
#include "doubles/RecordingScriptTarget.h"

#include <gtest/gtest.h>

namespace {

struct Recorded {
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
};

}  // namespace

TEST(DeliverValue, CutsLongValuesIntoPiecesOf10240CodeUnits)
{
    // The declaration carries the first piece; events run between pieces only.
    const struct {
        int length;
        int scripts;
        int pumps;
    } cases[] = {{0, 2, 0}, {1, 2, 0}, {10240, 2, 0}, {10241, 3, 1}, {20480, 3, 1}, {20481, 4, 2}};
    for (const auto& c : cases) {
        Recorded r;
        r.bridge.deliverValue(QStringLiteral("show([val])"), QStringLiteral("[val]"), QString(c.length, 'a'),
                              QStringLiteral("v"));
        ASSERT_EQ(r.target.scripts.size(), c.scripts) << c.length;
        EXPECT_EQ(r.target.scripts.front(), "var v=\"" + QString(std::min(c.length, 10240), 'a') + "\";") << c.length;
        EXPECT_EQ(r.target.scripts.back(), QStringLiteral("show(v)"));
        EXPECT_EQ(r.target.eventPumps, c.pumps) << c.length;
        if (c.length == 10241) {
            EXPECT_EQ(r.target.scripts[1], QStringLiteral("v+=\"a\";"));
        }
    }
}

TEST(DeliverValue, EscapesEachPieceAndFillsDefaults)
{
    Recorded r;
    r.bridge.deliverValue(QStringLiteral("f([val],[val])"), QStringLiteral("[val]"), QStringLiteral("a\\\"b\r\n中😀"),
                          QString());
    ASSERT_EQ(r.target.scripts.size(), 2);
    EXPECT_EQ(r.target.scripts[0], QStringLiteral("var qv_temp_var=\"a\\\\\\\"b\\r\\n中?\";"));
    EXPECT_EQ(r.target.scripts[1], QStringLiteral("f(qv_temp_var,qv_temp_var)"));
}

TEST(DeliverValue, AnotherDeliveryBetweenPiecesRestartsTheVariable)
{
    Recorded r;
    bool nested = false;
    r.target.onPump = [&] {
        if (nested)
            return;
        nested = true;
        r.bridge.deliverValue(QString(), QStringLiteral("[val]"), QStringLiteral("x"), QStringLiteral("v"));
    };
    r.bridge.deliverValue(QStringLiteral("done()"), QStringLiteral("[val]"), QString(10241, 'a'), QStringLiteral("v"));
    const QStringList expected = {"var v=\"" + QString(10240, 'a') + "\";", "var v=\"x\";", "", "v+=\"a\";", "done()"};
    EXPECT_EQ(r.target.scripts, expected);
}
