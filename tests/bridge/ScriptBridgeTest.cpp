#include "bridge/ScriptBridge.h"
#include "support/RecordingScriptTarget.h"

#include <gtest/gtest.h>

namespace {

struct Recorded {
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
};

}  // namespace

TEST(DeliverValue, CutsLongValuesIntoPiecesOf10240CodeUnits)
{
    const struct {
        int length;
        int pieces;
    } cases[] = {{0, 0}, {1, 1}, {10240, 1}, {10241, 2}, {20480, 2}, {20481, 3}};
    for (const auto& c : cases) {
        Recorded r;
        r.bridge.DeliverValue(QStringLiteral("show([val])"), QStringLiteral("[val]"), QString(c.length, 'a'), QStringLiteral("v"));
        ASSERT_EQ(r.target.scripts.size(), c.pieces + 2) << c.length;
        EXPECT_EQ(r.target.scripts.front(), QStringLiteral("var v=\"\";"));
        EXPECT_EQ(r.target.scripts.back(), QStringLiteral("show(v)"));
        EXPECT_EQ(r.target.eventPumps, c.pieces);
        if (c.length == 10241)
            EXPECT_EQ(r.target.scripts[2], QStringLiteral("v+=\"a\";"));
    }
}

TEST(DeliverValue, EscapesEachPieceAndFillsDefaults)
{
    Recorded r;
    r.bridge.DeliverValue(QStringLiteral("f([val],[val])"), QStringLiteral("[val]"),
                          QStringLiteral("a\\\"b\r\n中😀"), QString());
    ASSERT_EQ(r.target.scripts.size(), 3);
    EXPECT_EQ(r.target.scripts[0], QStringLiteral("var qv_temp_var=\"\";"));
    EXPECT_EQ(r.target.scripts[1], QStringLiteral("qv_temp_var+=\"a\\\\\\\"b\\r\\n中?\";"));
    EXPECT_EQ(r.target.scripts[2], QStringLiteral("f(qv_temp_var,qv_temp_var)"));
}

TEST(DeliverValue, AnotherDeliveryBetweenPiecesRestartsTheVariable)
{
    Recorded r;
    bool nested = false;
    r.target.onPump = [&] {
        if (nested)
            return;
        nested = true;
        r.bridge.DeliverValue(QString(), QStringLiteral("[val]"), QStringLiteral("x"), QStringLiteral("v"));
    };
    r.bridge.DeliverValue(QStringLiteral("done()"), QStringLiteral("[val]"), QString(10241, 'a'), QStringLiteral("v"));
    const QStringList expected = {"var v=\"\";", "var v=\"\";", "v+=\"x\";", "", "v+=\"" + QString(10240, 'a') + "\";",
                                  "v+=\"a\";", "done()"};
    EXPECT_EQ(r.target.scripts, expected);
}
