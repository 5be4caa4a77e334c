// Values as the page sends them (texts) in arithmetic, dates in the forms
// shops send and the patterns they write, and memo display formats.

#include "report/ExpressionEvaluator.h"
#include "report/FormatPatterns.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// variables is declared before evaluator, so it is built before environment() fills it while the
// evaluator is being built. The environment holds the address of this object's variables member.
struct Evaluation {
    ReportVariables variables;
    ExpressionEvaluator evaluator{environment()};

    ExpressionEnvironment environment()
    {
        // Page values arrive as texts, even numeric ones such as "12.5" and "2", which is what the
        // arithmetic tests rely on.
        variables.set(QStringLiteral("_price"), QStringLiteral("12.5"));
        variables.set(QStringLiteral("_qty"), QStringLiteral("2"));
        variables.set(QStringLiteral("_code"), QStringLiteral("007"));
        ExpressionEnvironment env;
        env.variables = &variables;
        // A fixed "now", so any expression that reads the current time gives the same result on
        // every run.
        env.now = QDateTime(QDate(2023, 12, 1), QTime(14, 5, 9));
        return env;
    }
    // Returns the result as text, so each case compares strings, e.g. "12.52" rather than a
    // number.
    QString operator()(const QString& expression) { return evaluator.evaluate(expression).toText(); }
};

}  // namespace

// "+" joins when both sides are texts ("12.5" + "2" gives "12.52") and adds when one side is a
// number. Every other operator reads both sides as numbers.
TEST(PageValues, PlusJoinsTextsAndAddsNumbersWhileOtherOperatorsReadNumbers)
{
    Evaluation evaluate;
    const struct {
        const char *expression, *result;
    } cases[] = {
        {"'1' + '2'", "12"},         // two texts join
        {"_price + _qty", "12.52"},  // as page values are texts
        {"_price + 1", "13.5"},      // a number and a text that reads as one add
        {"2 + _qty", "4"},
        {"1 + 2", "3"},
        {"_code + 'x'", "007x"},
        {"'No.' + 1", "No.1"},      // a text that is no number joins
        {"_price - _qty", "10.5"},  // every other operator reads numbers
        {"_price * _qty", "25"},
        {"_price / _qty", "6.25"},
        {"'7' div '2'", "3"},
        {"'7' mod '2'", "1"},
        {"-_qty", "-2"},
        {"(_price + 0) + (_qty + 0)", "14.5"},
    };
    // In the last case each bracket adds 0, which turns the text into a number, so the outer "+"
    // adds 12.5 and 2 to give 14.5.
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(QString::fromUtf8(c.expression)), QString::fromUtf8(c.result)) << c.expression;
    // A text that does not read as a number under an operator that needs numbers throws instead of
    // giving a value.
    EXPECT_THROW(evaluate(QStringLiteral("'abc' * 2")), ReportError);
}

// Covers ISO forms with a T, a zone or milliseconds, slash dates, one-digit parts and a time
// alone, printed through literal text, 12-hour markers and "m" read as minutes after an hour.
TEST(PageValues, FormatDateTimeReadsTheFormsShopsSendInThePatternsTheyWrite)
{
    Evaluation evaluate;
    const struct {
        const char *value, *pattern, *result;
    } cases[] = {
        {"2023-12-01 14:05", "yyyy-mm-dd hh:nn", "2023-12-01 14:05"},
        {"2023-12-01 14:05:09", "yyyy-mm-dd hh:nn:ss", "2023-12-01 14:05:09"},
        {"2023/12/01", "yyyy年m月d日", "2023年12月1日"},
        {"2023/12/01 08:30", "yy-mm-dd h:nn", "23-12-01 8:30"},
        {"2023-12-01T14:05:09", "hh:nn:ss", "14:05:09"},
        {"2023-12-01T14:05", "h:n", "14:5"},
        {"2023-12-01T14:05:09.123Z", "yyyy-mm-dd hh:nn:ss", "2023-12-01 14:05:09"},
        {"2023-12-01T14:05:09+08:00", "dd/mm/yyyy", "01/12/2023"},
        {"2023-1-5 8:03", "dd.mm.yyyy hh:nn", "05.01.2023 08:03"},
        {"2023-12-01 09:05:03", "d/m/yy h:n:s", "1/12/23 9:5:3"},
        {"2023-12-01 14:05:09", "hh:mm", "14:05"},  // m after an hour: minutes
        {"2023-12-01 14:05:09", "hh:nn am/pm", "02:05 pm"},
        {"2023-12-01 00:05", "h:nn AM/PM", "12:05 AM"},
        {"2023-12-01 09:05", "h:nn a/p", "9:05 a"},
        {"2023-12-01", "'Date:' yyyy", "Date: 2023"},
        {"2023-12-01 14:05:09", "\"at\" hh:nn", "at 14:05"},
        {"14:05", "hh:nn", "14:05"},  // a time alone
    };
    for (const auto& c : cases) {
        QString pattern = QString::fromUtf8(c.pattern);
        // Quotes in the pattern are doubled so it can sit inside a single-quoted literal, as
        // needed by "'Date:' yyyy".
        pattern.replace('\'', QStringLiteral("''"));
        // The pattern goes first and the value second in FormatDateTime.
        const QString expression =
            QStringLiteral("FormatDateTime('%1', '%2')").arg(pattern, QString::fromUtf8(c.value));
        EXPECT_EQ(evaluate(expression), QString::fromUtf8(c.result)) << c.value << " / " << c.pattern;
    }
    // Refused in turn: month 13, a day-first slash date, a word, and hour 25. Each must throw
    // rather than give a guessed date.
    for (const char* bad : {"2023-13-01", "12/01/2023", "yesterday", "2023-12-01T25:00"})
        EXPECT_THROW(evaluate(QStringLiteral("FormatDateTime('yyyy', '%1')").arg(QString::fromUtf8(bad))), ReportError)
            << bad;
}

// Empty patterns use each kind's default: Number gives "1,234.5", Currency gives "¥1,234.50" and
// DateTime gives yyyy-mm-dd. A value that cannot be read as the kind is printed unchanged.
TEST(PageValues, MemoFormatsPrintEachValueTheirWay)
{
    const struct {
        DisplayFormat::Kind kind;
        const char *pattern, *value, *result;
    } cases[] = {
        {DisplayFormat::Number, "#,##0.00", "1234.5", "1,234.50"},
        {DisplayFormat::Number, "", "1234.5", "1,234.5"},
        {DisplayFormat::Currency, "", "1234.5", "¥1,234.50"},
        {DisplayFormat::Currency, "0.00元", "3", "3.00元"},
        {DisplayFormat::DateTime, "yyyy年mm月dd日", "2023-12-01 14:05", "2023年12月01日"},
        {DisplayFormat::DateTime, "", "2023/12/01", "2023-12-01"},
        {DisplayFormat::Number, "0.00", "面包", "面包"},  // no number: as it is
        {DisplayFormat::DateTime, "yyyy", "not a date", "not a date"},
    };
    for (const auto& c : cases) {
        const DisplayFormat format{c.kind, QString::fromUtf8(c.pattern)};
        EXPECT_EQ(formatDisplayValue(format, Value::ofText(QString::fromUtf8(c.value))), QString::fromUtf8(c.result))
            << c.pattern << " " << c.value;
    }
}
