/*
 * Evaluates report expressions by parsing each distinct text once into a cached ExprNode tree and
 * walking it recursively. Names resolve against variables, then data set fields, then fixed names;
 * calls go to the built-ins, then to the host's handler, which may re-enter evaluate. expandText
 * replaces each bracketed expression in a memo text by its formatted value. Aggregates move the
 * environment's shared data sets: walkRows steps one over its rows, records the row in walking_
 * for nested aggregates, and puts it back afterwards, even when evaluation throws.
 */
#include "report/ExpressionEvaluator.h"

#include "report/ExpressionArithmetic.h"
#include "report/ExpressionParser.h"
#include "report/FormatPatterns.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"

#include <QRegularExpression>
#include <algorithm>

namespace report {

ExpressionEvaluator::ExpressionEvaluator(ExpressionEnvironment environment) : env_(std::move(environment)) {}
ExpressionEvaluator::~ExpressionEvaluator() = default;

// Keyed by the exact text, so texts that differ only in spaces are parsed and kept separately;
// entries are never dropped while the evaluator lives.
std::shared_ptr<ExprNode> ExpressionEvaluator::parsed(const QString& expression)
{
    auto it = cache_.find(expression);
    if (it != cache_.end())
        return it.value();
    auto node = parseExpression(expression);
    cache_.insert(expression, node);
    return node;
}

Value ExpressionEvaluator::evaluate(const QString& expression)
{
    // Blank text gives empty text before the depth check or the parser is reached.
    if (expression.trimmed().isEmpty())
        return Value::ofText({});
    // Host functions evaluate their arguments through here again.
    if (nesting_ >= kMaxExpressionDepth)
        throw ReportError(QStringLiteral("expression \"%1\": nested too deeply").arg(expression.left(40)));
    // The Leave guard lowers the count on every exit, a throw from eval included, so one failed
    // expression does not leave the depth raised for later calls.
    ++nesting_;
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{nesting_};
    return eval(*parsed(expression));
}

QString ExpressionEvaluator::expandText(const QString& text)
{
    return expandText(text, [](const Value& v) { return v.toText(); });
}

QString ExpressionEvaluator::expandText(const QString& text, const std::function<QString(const Value&)>& format)
{
    if (!text.contains('['))
        return text;
    QString out;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != '[') {
            out += text[i++];
            continue;
        }
        // Find the matching "]", skipping quoted texts and nested brackets.
        int depth = 0, j = i;
        QChar quote;
        // The opening '[' takes depth to 1; a quote opened by one mark closes only at the same
        // mark, so [IIF(a, 'x]', 'y')] ignores the quoted ']' and stops at the final one.
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']' && --depth == 0) {
                break;
            }
        }
        if (j >= text.size()) {  // no closing bracket: plain text
            // The unmatched '[' and everything after it are copied as they are, so a later
            // balanced [x] in that tail is not expanded either.
            out += text.mid(i);
            break;
        }
        // The brackets are excluded: for [a.b] at i = 0, j is 4 and mid(1, 3) gives a.b.
        const QString expression = text.mid(i + 1, j - i - 1);
        try {
            out += format(evaluate(expression));
        } catch (const ReportError& failure) {
            // A text may hold many expressions: say which one failed.
            throw ReportError(QStringLiteral("[%1]: %2").arg(expression, failure.text));
        }
        i = j + 1;
    }
    return out;
}

// Names the engine answers itself, after the variables and data set fields.
struct ExpressionEvaluator::FixedNames {
    using Reader = Value (*)(ExpressionEvaluator&);
    struct Entry {
        const char* name;
        Reader read;
    };

    static Value page(ExpressionEvaluator& e) { return Value::ofNumber(e.env_.page); }
    // Every read of Pages or TotalPages sets the flag usedPageCount reports, whatever count is
    // returned.
    static Value pages(ExpressionEvaluator& e)
    {
        e.usedPageCount_ = true;
        return Value::ofNumber(e.env_.pages);
    }
    // Date, Time and Now all format env_.now, so every expression sees the same instant until the
    // environment's now is changed.
    static Value date(ExpressionEvaluator& e)
    {
        return Value::ofText(e.env_.now.toString(QStringLiteral("yyyy-MM-dd")));
    }
    static Value time(ExpressionEvaluator& e) { return Value::ofText(e.env_.now.toString(QStringLiteral("HH:mm:ss"))); }
    static Value now(ExpressionEvaluator& e)
    {
        return Value::ofText(e.env_.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    static Value yes(ExpressionEvaluator&) { return Value::ofBool(true); }
    static Value no(ExpressionEvaluator&) { return Value::ofBool(false); }

    // findEntry matches these case-insensitively, so page and PAGE read the page number too.
    static constexpr Entry kTable[] = {
        {"Page", page}, {"Page#", page}, {"Pages", pages}, {"TotalPages", pages}, {"Date", date},
        {"Time", time}, {"Now", now},    {"True", yes},    {"False", no},
    };
};

// The functions the language has built in; any other name goes to the host.
struct ExpressionEvaluator::BuiltIns {
    using Call = Value (*)(ExpressionEvaluator&, const ExprNode&);
    struct Entry {
        const char* name;
        Call call;
    };

    static Value formatFloat(ExpressionEvaluator& e, const ExprNode& n)
    {
        return Value::ofText(formatNumberPattern(e.argument(n, 0).toText(), e.argument(n, 1).toNumber()));
    }
    static Value formatDateTime(ExpressionEvaluator& e, const ExprNode& n)
    {
        return Value::ofText(
            formatDateTimePattern(e.argument(n, 0).toText(), readDateTime(e.argument(n, 1).toText(), e.env_.now)));
    }
    // Only the chosen branch is evaluated: IIF(x = 0, 0, 1 / x) with x 0 gives 0 without a
    // division error; a false condition with no third argument throws.
    static Value iif(ExpressionEvaluator& e, const ExprNode& n)
    {
        return e.argument(n, 0).toBool() ? e.argument(n, 1) : e.argument(n, 2);
    }
    static Value sum(ExpressionEvaluator& e, const ExprNode& n) { return e.total(n, Total::Sum); }
    static Value avg(ExpressionEvaluator& e, const ExprNode& n) { return e.total(n, Total::Avg); }
    static Value min(ExpressionEvaluator& e, const ExprNode& n) { return e.total(n, Total::Min); }
    static Value max(ExpressionEvaluator& e, const ExprNode& n) { return e.total(n, Total::Max); }
    static Value count(ExpressionEvaluator& e, const ExprNode& n) { return e.count(n); }
    // Digits default to 0, a whole number; Round(1.25, 1) scales to 12.5, rounds away from zero to
    // 13 and returns 1.3.
    static Value round(ExpressionEvaluator& e, const ExprNode& n)
    {
        return Value::ofNumber(
            roundToDigits(e.argument(n, 0).toNumber(), n.children.size() > 1 ? e.argument(n, 1).toNumber() : 0));
    }
    static Value length(ExpressionEvaluator& e, const ExprNode& n)
    {
        return Value::ofNumber(e.argument(n, 0).toText().size());
    }
    static Value trim(ExpressionEvaluator& e, const ExprNode& n)
    {
        return Value::ofText(e.argument(n, 0).toText().trimmed());
    }
    static Value upper(ExpressionEvaluator& e, const ExprNode& n)
    {
        return Value::ofText(e.argument(n, 0).toText().toUpper());
    }
    static Value lower(ExpressionEvaluator& e, const ExprNode& n)
    {
        return Value::ofText(e.argument(n, 0).toText().toLower());
    }

    // Checked before the host handler, so a host function sharing one of these names, in any case,
    // is never called.
    static constexpr Entry kTable[] = {
        {"FormatFloat", formatFloat},
        {"FormatDateTime", formatDateTime},
        {"IIF", iif},
        {"Sum", sum},
        {"Count", count},
        {"Round", round},
        {"Length", length},
        {"Trim", trim},
        {"Upper", upper},
        {"Lower", lower},
        {"Avg", avg},
        {"Min", min},
        {"Max", max},
    };
};

namespace {

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The entry of a table named `name` in any case, else null.
template <typename Entry, size_t N> const Entry* findEntry(const Entry (&table)[N], const QString& name)
{
    for (const Entry& entry : table)
        if (sameName(name, entry.name))
            return &entry;
    return nullptr;
}

// The operators whose both sides are always evaluated, left first.
using BinaryOperation = Value (*)(const Value&, const Value&);
struct BinaryOperator {
    const char* op;
    BinaryOperation apply;
};

Value join(const Value& a, const Value& b) { return Value::ofText(a.toText() + b.toText()); }
// Values from the page are texts: two of them join ("12" + "3" is "123"), as
// in the page's own script. A number and a text that reads as one add.
Value plus(const Value& a, const Value& b)
{
    // Both sides must read as numbers and at least one must already be a number: 3 + '12' gives
    // 15, while 3 + 'x' joins.
    if ((a.isNumber() || b.isNumber()) && a.readsAsNumber() && b.readsAsNumber())
        return Value::ofNumber(a.toNumber() + b.toNumber());
    return join(a, b);
}
Value minus(const Value& a, const Value& b) { return Value::ofNumber(a.toNumber() - b.toNumber()); }
Value times(const Value& a, const Value& b) { return Value::ofNumber(a.toNumber() * b.toNumber()); }

// The divisor is checked as written before div and mod round it.
double divisorOf(const Value& b)
{
    const double d = b.toNumber();
    // A divisor of 0.4 passes here, then rounds to 0 in integerDivision, which throws its own
    // division by zero.
    if (d == 0)
        throw ReportError(QStringLiteral("division by zero"));
    return d;
}
Value divide(const Value& a, const Value& b)
{
    const double d = divisorOf(b);
    return Value::ofNumber(a.toNumber() / d);
}
Value wholeDivide(const Value& a, const Value& b)
{
    const double d = divisorOf(b);
    return Value::ofNumber(integerDivision(QStringLiteral("div"), a.toNumber(), d));
}
Value remainder(const Value& a, const Value& b)
{
    const double d = divisorOf(b);
    return Value::ofNumber(integerDivision(QStringLiteral("mod"), a.toNumber(), d));
}
Value equal(const Value& a, const Value& b) { return Value::ofBool(compareValues(a, b) == 0); }
Value notEqual(const Value& a, const Value& b) { return Value::ofBool(compareValues(a, b) != 0); }
Value less(const Value& a, const Value& b) { return Value::ofBool(compareValues(a, b) < 0); }
Value greater(const Value& a, const Value& b) { return Value::ofBool(compareValues(a, b) > 0); }
Value lessOrEqual(const Value& a, const Value& b) { return Value::ofBool(compareValues(a, b) <= 0); }
Value greaterOrEqual(const Value& a, const Value& b) { return Value::ofBool(compareValues(a, b) >= 0); }

// Looked up by exact, case-sensitive text; and and or are handled in binary before this table so
// their right side can be skipped.
constexpr BinaryOperator kBinaryOperators[] = {
    {"&", join},          {"+", plus},         {"-", minus},           {"*", times},     {"/", divide},
    {"div", wholeDivide}, {"mod", remainder},  {"=", equal},           {"<>", notEqual}, {"<", less},
    {">", greater},       {"<=", lessOrEqual}, {">=", greaterOrEqual},
};

BinaryOperation binaryOperation(const QString& op)
{
    for (const BinaryOperator& entry : kBinaryOperators)
        if (op == QLatin1String(entry.op))
            return entry.apply;
    throw ReportError(QStringLiteral("unknown operator %1").arg(op));
}

}  // namespace

Value ExpressionEvaluator::lookupName(const QString& name)
{
    // Variables are tried first, so a variable named Page hides the page number.
    if (env_.variables && env_.variables->contains(name))
        return Value::ofText(env_.variables->value(name));
    // A name is split at its first dot only when the dot is not first: goods.a.b reads field a.b
    // of goods.
    const int dot = name.indexOf('.');
    if (dot > 0 && env_.findDataSet) {
        if (ReportDataSet* ds = env_.findDataSet(name.left(dot))) {
            QVariant value = QString();
            ds->fieldValue(name.mid(dot + 1), value);
            return Value::ofText(value.toString());
        }
        // A dotted name with no such data set is empty text and never reaches the fixed names.
        return Value::ofText({});
    }
    if (const FixedNames::Entry* fixed = findEntry(FixedNames::kTable, name))
        return fixed->read(*this);
    return Value::ofText({});
}

Value ExpressionEvaluator::eval(const ExprNode& node)
{
    switch (node.kind) {
    case ExprNode::Literal: return node.literal;
    case ExprNode::Name: return lookupName(node.name);
    case ExprNode::Call: return callFunction(node);
    case ExprNode::Unary: return unary(node);
    case ExprNode::Invalid: throw ReportError(node.name);
    case ExprNode::Binary: break;
    }
    return binary(node);
}

Value ExpressionEvaluator::unary(const ExprNode& node)
{
    const Value v = eval(*node.children[0]);
    if (node.name == QLatin1String("not"))
        return Value::ofBool(!v.toBool());
    // Any operator other than not and - returns the operand as a number, so unary + turns a text
    // into one.
    return Value::ofNumber(node.name == QLatin1String("-") ? -v.toNumber() : v.toNumber());
}

Value ExpressionEvaluator::binary(const ExprNode& node)
{
    const QString& op = node.name;
    // and, or: the right side only when the left does not decide.
    if (op == QLatin1String("and"))
        return Value::ofBool(eval(*node.children[0]).toBool() && eval(*node.children[1]).toBool());
    if (op == QLatin1String("or"))
        return Value::ofBool(eval(*node.children[0]).toBool() || eval(*node.children[1]).toBool());
    // Left is evaluated before right, and both before the operator is looked up, so an unknown
    // operator is reported only after both sides succeed.
    const Value a = eval(*node.children[0]);
    const Value b = eval(*node.children[1]);
    return binaryOperation(op)(a, b);
}

Value ExpressionEvaluator::argument(const ExprNode& call, int index)
{
    // A missing argument names the count needed up to it: IIF(c, a) with a false c says IIF needs
    // 3 arguments.
    if (index >= int(call.children.size()))
        throw ReportError(QStringLiteral("%1 needs %2 arguments").arg(call.name).arg(index + 1));
    return eval(*call.children[size_t(index)]);
}

namespace {

QString unquoted(QString text)
{
    text = text.trimmed();
    // After trimming, one pair of matching outer quotes is removed: 'goods' gives goods, while
    // 'goods" with mismatched marks stays as written.
    if (text.size() >= 2 && (text.startsWith('\'') || text.startsWith('"')) && text.endsWith(text[0]))
        return text.mid(1, text.size() - 2);
    return text;
}

}  // namespace

// aliasArgument is 1 for Sum, Avg, Min and Max and 0 for Count. The written argument text is tried
// first as a band name; otherwise the data set comes from the evaluated argument, from the first
// dotted name of a total's expression (goods in Sum(goods.price * goods.qty)), or from the written
// text.
bool ExpressionEvaluator::aggregateRows(const ExprNode& node, int aliasArgument, BandRows& rows)
{
    QString named;
    if (int(node.argumentTexts.size()) > aliasArgument)
        named = unquoted(node.argumentTexts[aliasArgument]);
    if (!named.isEmpty() && env_.bandRows && env_.bandRows(named, rows))
        return true;
    QString alias;
    // An unquoted alias, as in Count(goods), is a name that reads as empty text unless a variable
    // is so named; the bare retry below then uses the written text.
    if (int(node.children.size()) > aliasArgument)
        alias = eval(*node.children[size_t(aliasArgument)]).toText();
    else if (aliasArgument > 0 && !node.argumentTexts.isEmpty()) {
        // No alias: the data set of the first field the expression names.
        static const QRegularExpression dotted(QStringLiteral("([^\\s()+\\-*/&=<>,'\"]+)\\.[^\\s()+\\-*/&=<>,'\"]+"));
        const auto m = dotted.match(node.argumentTexts[0]);
        if (m.hasMatch())
            alias = m.captured(1);
    }
    ReportDataSet* ds = env_.findDataSet ? env_.findDataSet(alias) : nullptr;
    if (!ds && !named.isEmpty() && env_.findDataSet)  // the alias written bare
        ds = env_.findDataSet(named);
    if (!ds)
        return false;
    // Without a band, every row counts: the data set is stepped to its end, numbering rows 0 to n
    // - 1, then put back.
    rows.dataSet = ds;
    rows.rows.clear();
    int n = 0;
    const int row = currentRow(ds);
    for (ds->first(); !ds->eof(); ds->next())
        rows.rows.push_back(n++);
    // A row of -1 from rowOf leaves the data set on its first row.
    moveTo(ds, row);
    return true;
}

void ExpressionEvaluator::walkRows(const BandRows& rows, const std::function<void()>& onRow)
{
    ReportDataSet* ds = rows.dataSet;
    if (!ds || rows.rows.empty())
        return;
    const int row = currentRow(ds);
    // A Sum or Count inside this one walks the same data set: it must put it
    // back on the row this loop is at, not the row the pages are at.
    const bool nested = walking_.contains(ds);
    const int outerRow = walking_.value(ds);
    // Runs on normal exit and when onRow throws, restoring both the walking_ entry and the data
    // set's position.
    struct Restore {
        QHash<ReportDataSet*, int>& walking;
        ReportDataSet* ds;
        bool nested;
        int outerRow;
        int row;
        ~Restore()
        {
            if (nested)
                walking[ds] = outerRow;
            else
                walking.remove(ds);
            moveTo(ds, row);
        }
    } restore{walking_, ds, nested, outerRow, row};
    // Rows come in ascending runs: step forward, start over only when one goes back.
    int at = 0;
    ds->first();
    // Rows {2, 5, 1}: two next calls reach 2, three more reach 5, then first() and one next reach
    // 1.
    for (int target : rows.rows) {
        if (target < at) {
            ds->first();
            at = 0;
        }
        for (; at < target && !ds->eof(); ++at)
            ds->next();
        // A target past the last row ends the walk, skipping every later target, even lower ones.
        if (ds->eof())
            break;
        // Recording the target makes currentRow answer it, so an aggregate nested in onRow
        // restores the data set to this row.
        walking_[ds] = target;
        onRow();
    }
}

Value ExpressionEvaluator::total(const ExprNode& node, Total kind)
{
    if (node.children.empty())
        throw ReportError(QStringLiteral("%1 needs an expression").arg(node.name));
    BandRows rows;
    if (!aggregateRows(node, 1, rows))
        return Value::ofNumber(0);
    double result = 0;
    int counted = 0;
    walkRows(rows, [&] {
        const Value v = eval(*node.children[0]);
        if (v.toText().trimmed().isEmpty())  // empty values are skipped
            return;
        const double x = v.toNumber();
        // The first counted value seeds Min and Max; starting from 0 would make Max of -3 and -5
        // come out 0.
        if (counted == 0 && (kind == Total::Min || kind == Total::Max))
            result = x;
        else if (kind == Total::Min)
            result = std::min(result, x);
        else if (kind == Total::Max)
            result = std::max(result, x);
        else
            result += x;
        ++counted;
    });
    // Avg divides by the non-blank count: 2, blank and 4 average 3; with nothing counted every
    // kind returns 0.
    if (kind == Total::Avg && counted > 0)
        result /= counted;
    return Value::ofNumber(result);
}

Value ExpressionEvaluator::count(const ExprNode& node)
{
    BandRows rows;
    if (node.children.empty())
        throw ReportError(QStringLiteral("Count needs 1 arguments"));
    if (!aggregateRows(node, 0, rows))
        return Value::ofNumber(0);
    // Count evaluates nothing per row; it is the number of rows aggregateRows found.
    return Value::ofNumber(double(rows.rows.size()));
}

int ExpressionEvaluator::currentRow(ReportDataSet* ds) const
{
    const auto it = walking_.constFind(ds);
    if (it != walking_.constEnd())
        return it.value();
    return env_.rowOf ? env_.rowOf(ds) : -1;
}

// Repositions by rewinding and stepping forward row times, so its cost grows with row; a negative
// row leaves the first row.
void ExpressionEvaluator::moveTo(ReportDataSet* ds, int row)
{
    ds->first();
    for (int i = 0; i < row; ++i)
        ds->next();
}

Value ExpressionEvaluator::callFunction(const ExprNode& node)
{
    // Built-ins come first; the host receives the raw argument texts and this evaluator, and its
    // calls back into evaluate count toward the nesting limit.
    if (const BuiltIns::Entry* builtIn = findEntry(BuiltIns::kTable, node.name))
        return builtIn->call(*this, node);
    QString value;
    if (env_.userFunction && env_.userFunction(node.name, node.argumentTexts, *this, value))
        return Value::ofText(value);
    throw ReportError(QStringLiteral("unknown function %1").arg(node.name));
}

}  // namespace report
