/*
 * Tests the ExpressionEvaluator against a fixed environment: an in-memory goods data set of three
 * rows, underscore variables, page 2 of 5, a fixed clock and an Echo user function. Fixture builds
 * the environment while the evaluator is being constructed, and the environment's lambdas reach
 * back into the fixture for the data set and its current row. The cases cover arithmetic and
 * joining, field and variable lookup, formatting, rounding, Sum and Count, bracket expansion in
 * memo texts, and the errors and nesting bounds that must raise ReportError.
 */
#include "report/ExpressionEvaluator.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

using namespace report;

namespace {

// A small in-memory data set.
class Rows : public ReportDataSet {
public:
    Rows(QString alias, QStringList fields, std::vector<QStringList> rows)
        : alias_(std::move(alias)), fields_(std::move(fields)), rows_(std::move(rows))
    {
    }
    QString alias() const override { return alias_; }
    bool visible() const override { return true; }
    void first() override { row = 0; }
    // steps counts every call since it was last reset, not per walk.
    void next() override
    {
        ++row;
        if (++steps > 100000)  // a walk that never ends fails instead of hanging the test
            throw ReportError(QStringLiteral("endless walk"));
    }
    void prior() override { --row; }
    // eof turns true only from one past the last row, so a row of -1 is not eof.
    bool eof() override { return row >= int(rows_.size()); }
    void fieldsList(QStringList& names) override { names << fields_; }
    // An unknown field or an out-of-range row leaves value untouched. An empty cell, such as qty
    // in the third row, comes back as an empty string.
    void fieldValue(const QString& name, QVariant& value) override
    {
        const int i = fields_.indexOf(name);
        if (i >= 0 && row >= 0 && row < int(rows_.size()))
            value = rows_[size_t(row)][i];
    }
    void fieldDisplayText(const QString& name, QString& text) override
    {
        QVariant v = text;
        fieldValue(name, v);
        text = v.toString();
    }
    // row is public so tests can set and read the current row directly, and rowOf reports it to
    // the evaluator.
    int row = 0;
    int steps = 0;

private:
    QString alias_;
    QStringList fields_;
    std::vector<QStringList> rows_;
};

// Member order matters: variables and goods are constructed before evaluator, whose initializer
// calls environment() and uses both.
struct Fixture {
    ReportVariables variables;
    // There are three rows, and the third has an empty qty, which Sum must skip.
    Rows goods{QStringLiteral("goods"),
               {QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("price")},
               {{QString::fromUtf8("可乐"), QStringLiteral("2"), QStringLiteral("3.5")},
                {QString::fromUtf8("面包"), QStringLiteral("1"), QStringLiteral("5.5")},
                {QStringLiteral("x"), QString(), QStringLiteral("1")}}};
    ExpressionEvaluator evaluator{environment()};

    ExpressionEnvironment environment()
    {
        variables.set(QStringLiteral("_shop"), QString::fromUtf8("一号店"));
        variables.set(QStringLiteral("_total"), QStringLiteral("12.5"));
        variables.set(QStringLiteral("_code"), QStringLiteral("007"));
        // As a print body's {"qty":1e19,"pack":-1} leaves them.
        variables.set(QStringLiteral("_qty"), QStringLiteral("1E19"));
        variables.set(QStringLiteral("_pack"), QStringLiteral("-1"));
        ExpressionEnvironment env;
        env.variables = &variables;
        // Only the alias goods resolves; any other name gives nullptr, and nosuch.name is expected
        // to read as empty.
        env.findDataSet = [this](const QString& alias) { return alias == goods.alias() ? &goods : nullptr; };
        // Every data set is reported at goods.row, whichever pointer is passed.
        env.rowOf = [this](ReportDataSet*) { return goods.row; };
        env.page = 2;
        env.pages = 5;
        env.now = QDateTime(QDate(2023, 12, 1), QTime(14, 5, 9));
        // Echo handles only itself, joining its arguments with '|' as raw text, so a case can see
        // how the evaluator splits an argument list. Every other name returns false.
        env.userFunction = [](const QString& name, const QStringList& args, ExpressionEvaluator&, QString& value) {
            if (name != QLatin1String("Echo"))
                return false;
            value = args.join('|');
            return true;
        };
        return env;
    }
};

}  // namespace

TEST(Expressions, EvaluateToTheExpectedText)
{
    Fixture f;
    // Row 1 is the second row, so goods.name gives that row's name and price * qty is 5.5 * 1.
    f.goods.row = 1;
    const struct {
        const char *expression, *result;
    } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"7 div 2", "3"},
        {"7 mod 2", "1"},
        {"-7 div 2", "-3"},
        {"-7 mod 2", "-1"},
        {"2.5 div 0.5", "3"},  // whole numbers first, halves away from zero
        {"9e18 div -1", "-9e+18"},
        {"-9223372036854775808 div 1", "-9.22337203685478e+18"},  // the least 64-bit integer is allowed
        {"-9223372036854775808 mod 7", "-1"},
        {"-_total", "-12.5"},
        {"0.1 + 0.2", "0.3"},
        {"_total * 2", "25"},  // variables are texts that read as numbers
        {"_total + 1", "13.5"},
        {"'No.' + _code", "No.007"},  // joining when one side is no number
        {"_code & 1", "0071"},        // & always joins
        {"_shop + '欢迎您'", "一号店欢迎您"},
        {"'it''s'", "it's"},
        {"\"double\"", "double"},
        {"goods.name", "面包"},
        {"goods.price * goods.qty", "5.5"},
        {"goods.Name", ""},  // field names are case-sensitive
        {"nosuch.name", ""},
        {"_missing", ""},
        {"1 < 2", "1"},
        {"'10' > '9'", "1"},  // numeric comparison when both read as numbers
        {"'b' > 'a' and not (1 = 2)", "1"},
        {"1 = 2 or 2 <> 2", "0"},
        {"IIF(_total >= 10, '满十', '不满')", "满十"},
        {"FormatFloat('0.00', 12.5)", "12.50"},
        {"FormatFloat('#,##0.00', 1234567.891)", "1,234,567.89"},
        {"FormatFloat('0.##', 2.5)", "2.5"},
        {"FormatFloat('0', 2.5)", "3"},
        {"FormatFloat('¥0.00元', -0.125)", "¥-0.13元"},
        {"FormatFloat('0.00', 0.005)", "0.01"},
        {"Round(2.345, 2)", "2.35"},
        {"Round(1250, -2)", "1300"},
        {"Round(2.345, 400)", "2.345"},  // finer than a double holds
        {"Round(2.345, 1e10)", "2.345"},
        {"Round(1e300, 20)", "1e+300"},
        {"Round(2.345, -400)", "0"},  // a unit above the largest double
        {"Round(2.345, -1e10)", "0"},
        {"Sum(goods.qty)", "3"},  // empty values are skipped
        {"Sum(goods.price)", "10"},
        {"Sum(goods.price * 2, 'goods')", "20"},
        {"Sum(goods.price * 2, goods)", "20"},  // the alias written bare, as Count takes it
        {"Count(goods)", "3"},
        {"Page", "2"},
        {"Pages", "5"},
        {"Date", "2023-12-01"},
        {"Time", "14:05:09"},
        {"FormatDateTime('yyyy年mm月dd日 hh:nn', Now)", "2023年12月01日 14:05"},
        {"FormatDateTime('yyyy-mm-dd hh:mm:ss', Now)", "2023-12-01 14:05:09"},  // mm after hh: minutes
        {"FormatDateTime('hh时mm分 mm月', Now)", "14时05分 12月"},
        {"Length(_shop)", "3"},
        {"Upper('abc') + Trim('  x ')", "ABCx"},
        {"Echo(a = b, 'x,y', (1, 2))", "a = b|'x,y'|(1, 2)"},  // arguments as written
    };
    // Each expression is evaluated on its own. For example, Sum(goods.qty) walks all rows, adding
    // 2 + 1 and skipping the third row's empty qty, to give 3.
    for (const auto& c : cases)
        EXPECT_EQ(f.evaluator.evaluate(QString::fromUtf8(c.expression)).toText(), QString::fromUtf8(c.result))
            << c.expression;
    // The row is checked once, after all cases, so any aggregate that left the row moved shows up
    // here.
    EXPECT_EQ(f.goods.row, 1) << "Sum and Count put the data set back where it was";
}

TEST(Expressions, SumsAndCountsInsideASumWalkTheDataSetOnce)
{
    Fixture f;
    // As in a title band: the pages have not walked the data set yet.
    f.evaluator.environment().rowOf = [](ReportDataSet*) { return -1; };
    const struct {
        const char *expression, *result;
    } cases[] = {
        {"Sum(goods.price * Count(goods))", "30"},
        {"Sum(goods.price * Sum(goods.price))", "100"},
        {"Sum(goods.price + Sum(goods.price * Count(goods)) * 0)", "10"},
    };
    for (const auto& c : cases) {
        // Steps are reset for each case so the 100000 limit applies to one expression, not the
        // whole list.
        f.goods.steps = 0;
        // The prices sum to 3.5 + 5.5 + 1 = 10 and Count is 3. So the first case is 10 * 3 = 30,
        // the second 10 * 10 = 100, and in the third the inner term times 0 leaves 10.
        EXPECT_EQ(f.evaluator.evaluate(QString::fromUtf8(c.expression)).toText(), QString::fromUtf8(c.result))
            << c.expression;
        // Each walk ends with the row at 0, where Fixture left it.
        EXPECT_EQ(f.goods.row, 0) << c.expression;
    }
}

TEST(Expressions, MemoTextsExpandBracketedExpressions)
{
    Fixture f;
    const struct {
        const char *text, *result;
    } cases[] = {
        {"店名：[_shop]", "店名：一号店"},
        {"[goods.name] x [goods.qty] = [goods.price * goods.qty]", "可乐 x 2 = 7"},
        {"no brackets", "no brackets"},
        {"[IIF(1, '[a]', 'b')]", "[a]"},  // brackets inside quotes belong to the expression
        {"open [ only", "open [ only"},
        {"[]", ""},
    };
    // Fixture's goods starts at row 0, so the second case reads row 0's name with qty 2 and
    // computes 2 * 3.5 = 7. An unmatched [ stays literal, and [] expands to nothing.
    for (const auto& c : cases)
        EXPECT_EQ(f.evaluator.expandText(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
}

TEST(Expressions, FailuresRaiseReportErrors)
{
    Fixture f;
    // Each of these must throw ReportError rather than return a value. For example, 5 div 0.4
    // fails because 0.4 becomes the whole number 0 before dividing, and _shop * 2 fails because
    // the shop name reads as no number.
    for (const char* bad : {"1 +", "(1", "'open", "_shop * 2", "1 / 0", "5 mod 0", "Nope(1)", "FormatFloat('0')",
                            "FormatDateTime('yyyy', 'not a date')", "1 $ 2", "Sum()",
                            // div and mod outside the 64-bit integers (the largest one reads as
                            // 2^63 here), and the one quotient past them
                            "1e19 div -1", "_qty div _pack", "_qty mod 7", "-1e19 div 3", "9223372036854775807 div 1",
                            "-9223372036854775808 div -1", "-9223372036854775808 mod -1", "5 div 0.4", "'nan' div 1",
                            "1 mod 'inf'", "Round(1, 'nan')", "Round(1, 1e308 * 10)"})
        EXPECT_THROW(f.evaluator.evaluate(QString::fromUtf8(bad)), ReportError) << bad;
    // Nesting is bounded rather than left to exhaust the stack.
    const QString deep = QString(5000, '(') + '1' + QString(5000, ')');
    // 5000 levels of parentheses are refused while 50 are accepted below, so the bound lies
    // somewhere between the two.
    EXPECT_THROW(f.evaluator.evaluate(deep), ReportError);
    // Nested function calls are bounded too, as are the 5000 unary minuses in the next line.
    EXPECT_THROW(f.evaluator.evaluate(QStringLiteral("Trim(").repeated(3000) + '1' + QString(3000, ')')), ReportError);
    EXPECT_THROW(f.evaluator.evaluate(QString(5000, '-') + '1'), ReportError);
    // So is a long flat chain, which nests nothing but still recurses per operator.
    EXPECT_THROW(f.evaluator.evaluate(QStringLiteral("1") + QStringLiteral("+1").repeated(200000)), ReportError);
    // Nesting and a chain combined, 150 calls around 900 additions, must throw as well.
    EXPECT_THROW(f.evaluator.evaluate(QStringLiteral("Trim(").repeated(150) + QStringLiteral("1") +
                                      QStringLiteral("+1").repeated(900) + QString(150, ')')),
                 ReportError);
    // A chain of 500 additions stays within the bound and sums to 1 + 500 = 501.
    EXPECT_EQ(f.evaluator.evaluate(QStringLiteral("1") + QStringLiteral("+1").repeated(500)).toText(),
              QStringLiteral("501"));
    EXPECT_EQ(f.evaluator.evaluate(QString(50, '(') + '1' + QString(50, ')')).toText(), QStringLiteral("1"));
}
