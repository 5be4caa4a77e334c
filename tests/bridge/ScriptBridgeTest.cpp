/*
 * Checks how ScriptBridge hands a value to a page through a recording target: the value is
 * declared as a variable in pieces of at most 10240 UTF-16 code units, then the callback runs with
 * every placeholder replaced by the variable's name. Between pieces the target processes events,
 * and a delivery started during those events runs in full before the outer one continues. The last
 * tests check escaping and the default variable name, and which last piece is handed over together
 * with the callback as one pair.
 */
#include "bridge/ScriptBridge.h"
#include "doubles/RecordingScriptTarget.h"

#include <gtest/gtest.h>

namespace {

// target is declared before bridge, so it is constructed first and exists when the bridge is given
// it.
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
    // An empty variable name falls back to qv_temp_var, and both placeholders in the callback are
    // replaced.
    r.bridge.deliverValue(QStringLiteral("f([val],[val])"), QStringLiteral("[val]"), QStringLiteral("a\\\"b\r\n中😀"),
                          QString());
    ASSERT_EQ(r.target.scripts.size(), 2);
    // Backslash, quote, CR and LF are escaped; the character outside the code page arrives as "?".
    EXPECT_EQ(r.target.scripts[0], QStringLiteral("var qv_temp_var=\"a\\\\\\\"b\\r\\n中?\";"));
    EXPECT_EQ(r.target.scripts[1], QStringLiteral("f(qv_temp_var,qv_temp_var)"));
}

TEST(DeliverValue, AnotherDeliveryBetweenPiecesRestartsTheVariable)
{
    Recorded r;
    bool nested = false;
    // The first pump starts a second delivery into the same variable, with an empty callback;
    // later pumps do nothing.
    r.target.onPump = [&] {
        if (nested)
            return;
        nested = true;
        r.bridge.deliverValue(QString(), QStringLiteral("[val]"), QStringLiteral("x"), QStringLiteral("v"));
    };
    r.bridge.deliverValue(QStringLiteral("done()"), QStringLiteral("[val]"), QString(10241, 'a'), QStringLiteral("v"));
    // The nested delivery declares v anew and runs its empty callback before the outer delivery
    // appends its last piece and runs done().
    const QStringList expected = {"var v=\"" + QString(10240, 'a') + "\";", "var v=\"x\";", "", "v+=\"a\";", "done()"};
    EXPECT_EQ(r.target.scripts, expected);
}

namespace {

// Records, besides every script, the pairs handed over to run as one.
struct PairingTarget : RecordingScriptTarget {
    // Records the pair joined by "|" and still passes it on, so scripts keeps every script as
    // well.
    void executeTogether(const QString& first, const QString& second) override
    {
        pairs.append(first + "|" + second);
        RecordingScriptTarget::executeTogether(first, second);
    }
    QStringList pairs;
};

}  // namespace

TEST(DeliverValue, TheLastPieceGoesWithTheCallbackUnlessNoDeclarationCanTakeTheVariable)
{
    // A pair that reaches a page as one script fails whole when either half
    // does not compile: a variable the page named that "var" cannot take keeps
    // its callback apart, so the callback still runs.
    const struct {
        QString variable;
        int length;
        QString pair;  // empty: none
    } cases[] = {
        {"v", 3, "var v=\"aaa\";|show(v)"},
        {"", 0, "var qv_temp_var=\"\";|show(qv_temp_var)"},
        {"$a_1", 1, "var $a_1=\"a\";|show($a_1)"},
        {"v", 10241, "v+=\"a\";|show(v)"},
        {"a b", 3, ""},
        {"obj.prop", 3, ""},
        {"1v", 3, ""},
        {"new", 3, ""},
        {"变量", 3, ""},
    };
    for (const auto& c : cases) {
        PairingTarget target;
        ScriptBridge bridge(target);
        bridge.deliverValue(QStringLiteral("show([val])"), QStringLiteral("[val]"), QString(c.length, 'a'), c.variable);
        // A valid name hands over exactly one pair; the names that cannot follow var hand over
        // none.
        EXPECT_EQ(target.pairs, c.pair.isEmpty() ? QStringList() : QStringList{c.pair}) << c.variable.toStdString();
        // The script count is the same either way, so no script is lost when the pair is not used.
        EXPECT_EQ(target.scripts.size(), c.length > 10240 ? 3 : 2) << c.variable.toStdString();
    }
}
