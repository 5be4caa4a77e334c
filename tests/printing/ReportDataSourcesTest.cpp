/*
 * These tests check how ReportHost::createUserData turns a JSON body into report variables and
 * slot data sets. Each Host clears the shared global variables, feeds its body as ANSI, and reads
 * back variables as "_" plus the key, along with slot aliases, field lists, row values and
 * positions. String and number members become variables; arrays fill the slots in order until they
 * run out; true, null and nested objects give nothing. Bodies that are not objects throw, and an
 * empty body does nothing.
 */
#include "common/Codec.h"
#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using test_support::gbk;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

struct Host {
    QTemporaryDir dir;
    ReportHost reportHost{dir.path().toStdString()};

    explicit Host(const std::string& bodyUtf8)
    {
        // The variables are global and outlive a Host, so each Host clears them before filling.
        report::ReportVariables::global().clear();
        reportHost.createUserData(1, {"", codec::utf8ToAnsi(bodyUtf8), "JSON"});
    }
    QString variable(const char* name) const { return report::ReportVariables::global().value(u(name)); }
    bool hasVariable(const char* name) const { return report::ReportVariables::global().contains(u(name)); }
    // Slots are numbered from 1, as aliases() shows.
    QStringList fields(int slot)
    {
        QStringList names;
        reportHost.dataSet(slot).fieldsList(names);
        return names;
    }
    // Both the value and the display text start from `before`. A result equal to `before` means
    // neither was touched, and the two must agree.
    QString field(int slot, const char* name, const QString& before = QStringLiteral("<untouched>"))
    {
        QVariant value = before;
        reportHost.dataSet(slot).fieldValue(u(name), value);
        QString display = before;
        reportHost.dataSet(slot).fieldDisplayText(u(name), display);
        EXPECT_EQ(display, value.toString()) << name;
        return value.toString();
    }
    int rowsUntilEof(int slot)
    {
        int n = 0;
        // The cap of 100 ends the loop for a data set that never reaches its end.
        for (reportHost.dataSet(slot).first(); !reportHost.dataSet(slot).eof() && n < 100;
             reportHost.dataSet(slot).next())
            ++n;
        return n;
    }
    QStringList aliases()
    {
        QStringList out;
        // An invisible slot shows as "-". The cases show eight slots.
        for (int k = 1; k <= ReportHost::kSlotCount; ++k)
            out << (reportHost.dataSet(k).visible() ? reportHost.dataSet(k).alias() : QStringLiteral("-"));
        return out;
    }
};

}  // namespace

TEST(ReportDataSources, BodiesBecomeVariablesAndDataSets)
{
    const struct Case {
        const char* name;
        const char* body;
        std::function<void(Host&)> check;
    } cases[] = {
        {"variables, their text forms and one array",
         R"({"shop":"一号店","total":12.50,"count":3,"big":1e20,"tiny":0.1,"neg":-2.5,
             "rows":[{"name":"可乐","qty":2},{"name":"面包","qty":1}]})",
         [](Host& h) {
             EXPECT_EQ(h.variable("_shop"), u("一号店"));
             EXPECT_EQ(h.variable("_total"), u("12.5"));
             EXPECT_EQ(h.variable("_count"), u("3"));
             // A whole number given as 1e20 comes back as "1E20", while 12.50 loses its trailing
             // zero.
             EXPECT_EQ(h.variable("_big"), u("1E20"));
             EXPECT_EQ(h.variable("_tiny"), u("0.1"));
             EXPECT_EQ(h.variable("_neg"), u("-2.5"));
             // An array becomes a data set, never a variable.
             EXPECT_FALSE(h.hasVariable("_rows"));
             EXPECT_EQ(h.aliases(), QStringList({"rows", "-", "-", "-", "-", "-", "-", "-"}));
             EXPECT_EQ(h.fields(1), QStringList({"name", "qty"}));
             h.reportHost.dataSet(1).first();
             EXPECT_EQ(h.field(1, "name"), u("可乐"));
             h.reportHost.dataSet(1).next();
             EXPECT_EQ(h.field(1, "qty"), u("1"));
             EXPECT_FALSE(h.reportHost.dataSet(1).eof());
             h.reportHost.dataSet(1).next();
             EXPECT_TRUE(h.reportHost.dataSet(1).eof());
             EXPECT_EQ(h.rowsUntilEof(1), 2);
         }},
        {"slots follow array order whatever lies between",
         R"({"goods":[{"a":1}],"note":"请快点","flag":true,"pays":[{"b":2}]})",
         [](Host& h) {
             // Strings between arrays do not take a slot, and booleans give no variable.
             EXPECT_EQ(h.aliases(), QStringList({"goods", "pays", "-", "-", "-", "-", "-", "-"}));
             EXPECT_EQ(h.variable("_note"), u("请快点"));
             EXPECT_FALSE(h.hasVariable("_flag"));
         }},
        {"ten arrays fill eight slots",
         R"({"a1":[],"a2":[],"a3":[],"a4":[],"a5":[],"a6":[],"a7":[],"a8":[],"a9":[{"x":1}],"a10":[]})",
         [](Host& h) {
             EXPECT_EQ(h.aliases(), QStringList({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"}));
             // The ninth array is dropped even though it has a row, because the slots ran out at
             // "a8".
             EXPECT_EQ(h.reportHost.report().findDataSet("a9"), nullptr);
         }},
        {"an empty array is at its end at once and has no fields", R"({"empty":[]})",
         [](Host& h) {
             h.reportHost.dataSet(1).first();
             EXPECT_TRUE(h.reportHost.dataSet(1).eof());
             EXPECT_TRUE(h.fields(1).isEmpty());
             // A slot nothing filled reads as ended.
             EXPECT_TRUE(h.reportHost.dataSet(2).eof());  // unfilled slot
         }},
        {"fields from the first row; a later row lacking a member leaves the value untouched",
         R"({"rows":[{"name":"甲","price":1.5},{"name":"乙","extra":true,"nul":null}]})",
         [](Host& h) {
             EXPECT_EQ(h.fields(1), QStringList({"name", "price"}));
             h.reportHost.dataSet(1).first();
             h.reportHost.dataSet(1).next();
             // The second row has no "price", so the value stays as passed in.
             EXPECT_EQ(h.field(1, "price", "kept"), u("kept"));
             // Members outside the field list are still read, and true displays as "True".
             EXPECT_EQ(h.field(1, "extra"), u("True"));
             EXPECT_EQ(h.field(1, "nul"), u(""));
             h.reportHost.dataSet(1).next();
             EXPECT_EQ(h.field(1, "name", "past the end"), u("past the end"));
             h.reportHost.dataSet(1).first();
             // Stepping back from the first row gives row -1, which does not count as the end.
             h.reportHost.dataSet(1).prior();  // no lower bound
             EXPECT_EQ(h.reportHost.dataSet(1).row(), -1);
             EXPECT_FALSE(h.reportHost.dataSet(1).eof());
             EXPECT_EQ(h.field(1, "name", "before the start"), u("before the start"));
         }},
        {"field and alias names are case-sensitive", R"({"rows":[{"name":"x"}]})",
         [](Host& h) {
             h.reportHost.dataSet(1).first();
             EXPECT_EQ(h.field(1, "Name", "none"), u("none"));
             EXPECT_NE(h.reportHost.report().findDataSet("rows"), nullptr);
             EXPECT_EQ(h.reportHost.report().findDataSet("Rows"), nullptr);
         }},
        {"true, null and nested objects give nothing", R"({"t":true,"n":null,"o":{"k":"v"}})",
         [](Host& h) {
             // Nothing at all was set.
             EXPECT_TRUE(report::ReportVariables::global().all().isEmpty());
             EXPECT_EQ(h.aliases(), QStringList({"-", "-", "-", "-", "-", "-", "-", "-"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.body);
        c.check(host);
    }
}

TEST(ReportDataSources, BodiesThatAreNoObjectFail)
{
    for (const char* body : {"[1,2]", "not json", "\"text\"", "{\"a\":"}) {
        QTemporaryDir dir;
        ReportHost reportHost(dir.path().toStdString());
        // Each body is either not an object or not valid JSON, and each throws.
        EXPECT_ANY_THROW(reportHost.createUserData(1, {"", body, "JSON"})) << body;
    }
    // Members visited before the failure stay set.
    report::ReportVariables::global().clear();
    QTemporaryDir dir;
    ReportHost reportHost(dir.path().toStdString());
    EXPECT_NO_THROW(reportHost.createUserData(1, {"", "", "JSON"}));  // empty body: nothing happens
    // An empty body leaves the variables as they were cleared.
    EXPECT_TRUE(report::ReportVariables::global().all().isEmpty());
}

TEST(ReportDataSources, AFirstRowThatIsNoObjectFailsTheFieldList)
{
    Host host(R"({"rows":[1,2]})");
    QStringList names;
    // The field list needs an object as its first row, while moving and counting rows still work.
    EXPECT_ANY_THROW(host.reportHost.dataSet(1).fieldsList(names));
    host.reportHost.dataSet(1).first();
    EXPECT_EQ(host.field(1, "x", "kept"), u("kept"));
    EXPECT_EQ(host.rowsUntilEof(1), 2);
}

TEST(ReportDataSources, ASecondCallDoesNotRefillSlotOne)
{
    Host host(R"({"first":[{"a":1}]})");
    // The second call into slot 1 changes neither the slot nor the variables.
    host.reportHost.createUserData(1, {"", R"({"second":[{"b":2}],"v":"x"})", "JSON"});
    EXPECT_EQ(host.aliases().front(), u("first"));
    EXPECT_FALSE(host.hasVariable("_v"));
}
