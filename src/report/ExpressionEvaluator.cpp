#include "report/ExpressionEvaluator.h"

#include "report/ReportDataSet.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace report {

struct ExprNode {
    enum Kind { Literal, Name, Unary, Binary, Call, Invalid } kind = Literal;
    Value literal;
    QString name;  // name, operator or function
    std::vector<std::shared_ptr<ExprNode>> children;
    QStringList argumentTexts;  // calls: the arguments as written
    int height = 1;             // levels of the tree from this node down
};

namespace {

struct Token {
    enum Kind { End, Number, String, Ident, Op, LParen, RParen, Comma } kind = End;
    QString text;
    double number = 0;
    int start = 0, end = 0;
};

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '.' || c == '#' || c.unicode() > 127; }

// Deeper nesting than any template needs; it keeps the recursion bounded.
constexpr int kMaxDepth = 200;
// Evaluation recurses once per level of the tree, and a flat chain such as
// "1+1+1+..." adds a level per operator without any nesting: bound it too.
constexpr int kMaxHeight = 1000;

class Parser {
public:
    explicit Parser(const QString& source, int depth = 0) : src_(source), depth_(depth) { advance(); }

    std::shared_ptr<ExprNode> parseAll()
    {
        auto node = parseOr();
        if (tok_.kind != Token::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        return node;
    }

private:
    [[noreturn]] void fail(const QString& what)
    {
        throw ReportError(QStringLiteral("expression \"%1\": %2").arg(src_, what));
    }

    void advance()
    {
        while (pos_ < src_.size() && src_[pos_].isSpace())
            ++pos_;
        tok_ = Token{};
        tok_.start = pos_;
        if (pos_ >= src_.size()) {
            tok_.end = pos_;
            return;
        }
        const QChar c = src_[pos_];
        if (c.isDigit() || (c == '.' && pos_ + 1 < src_.size() && src_[pos_ + 1].isDigit())) {
            int p = pos_;
            while (p < src_.size() && (src_[p].isDigit() || src_[p] == '.'))
                ++p;
            if (p < src_.size() && (src_[p] == 'e' || src_[p] == 'E')) {
                int q = p + 1;
                if (q < src_.size() && (src_[q] == '+' || src_[q] == '-'))
                    ++q;
                if (q < src_.size() && src_[q].isDigit()) {
                    p = q;
                    while (p < src_.size() && src_[p].isDigit())
                        ++p;
                }
            }
            tok_.kind = Token::Number;
            tok_.text = src_.mid(pos_, p - pos_);
            bool ok = false;
            tok_.number = tok_.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number \"%1\"").arg(tok_.text));
            pos_ = p;
        } else if (c == '\'' || c == '"') {
            QString value;
            int p = pos_ + 1;
            for (;;) {
                if (p >= src_.size())
                    fail(QStringLiteral("unterminated text"));
                if (src_[p] == c) {
                    if (p + 1 < src_.size() && src_[p + 1] == c) {  // doubled quote
                        value += c;
                        p += 2;
                        continue;
                    }
                    break;
                }
                value += src_[p++];
            }
            tok_.kind = Token::String;
            tok_.text = value;
            pos_ = p + 1;
        } else if (isIdentChar(c)) {
            int p = pos_;
            while (p < src_.size() && isIdentChar(src_[p]))
                ++p;
            tok_.kind = Token::Ident;
            tok_.text = src_.mid(pos_, p - pos_);
            pos_ = p;
        } else if (c == '(') {
            tok_.kind = Token::LParen, tok_.text = c, ++pos_;
        } else if (c == ')') {
            tok_.kind = Token::RParen, tok_.text = c, ++pos_;
        } else if (c == ',' || c == ';') {
            tok_.kind = Token::Comma, tok_.text = c, ++pos_;
        } else {
            static const char* twoChar[] = {"<>", "<=", ">="};
            for (const char* op : twoChar)
                if (src_.mid(pos_, 2) == QLatin1String(op)) {
                    tok_.kind = Token::Op, tok_.text = QLatin1String(op), pos_ += 2;
                    tok_.end = pos_;
                    return;
                }
            if (QStringLiteral("+-*/&=<>").contains(c)) {
                tok_.kind = Token::Op, tok_.text = c, ++pos_;
            } else {
                fail(QStringLiteral("unexpected character \"%1\"").arg(c));
            }
        }
        tok_.end = pos_;
    }

    bool isWord(const char* word) const
    {
        return tok_.kind == Token::Ident && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return tok_.kind == Token::Op && tok_.text == QLatin1String(op); }

    // Sets the node's height from its children's; fails when it is too tall.
    std::shared_ptr<ExprNode> measured(std::shared_ptr<ExprNode> n)
    {
        for (const auto& child : n->children)
            n->height = std::max(n->height, child->height + 1);
        if (n->height > kMaxHeight)
            fail(QStringLiteral("too long"));
        return n;
    }

    std::shared_ptr<ExprNode> binary(const QString& op, std::shared_ptr<ExprNode> a, std::shared_ptr<ExprNode> b)
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->name = op;
        n->children = {std::move(a), std::move(b)};
        return measured(std::move(n));
    }

    struct DepthGuard {
        Parser& parser;
        explicit DepthGuard(Parser& p) : parser(p)
        {
            if (++parser.depth_ > kMaxDepth)
                parser.fail(QStringLiteral("nested too deeply"));
        }
        ~DepthGuard() { --parser.depth_; }
    };

    std::shared_ptr<ExprNode> parseOr()
    {
        DepthGuard guard(*this);
        auto left = parseAnd();
        while (isWord("or")) {
            advance();
            left = binary(QStringLiteral("or"), left, parseAnd());
        }
        return left;
    }

    std::shared_ptr<ExprNode> parseAnd()
    {
        auto left = parseNot();
        while (isWord("and")) {
            advance();
            left = binary(QStringLiteral("and"), left, parseNot());
        }
        return left;
    }

    std::shared_ptr<ExprNode> parseNot()
    {
        if (isWord("not")) {
            DepthGuard guard(*this);
            advance();
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Unary;
            n->name = QStringLiteral("not");
            n->children = {parseNot()};
            return measured(std::move(n));
        }
        return parseComparison();
    }

    std::shared_ptr<ExprNode> parseComparison()
    {
        auto left = parseAdditive();
        for (const char* op : {"=", "<>", "<", ">", "<=", ">="})
            if (isOp(op)) {
                advance();
                return binary(QLatin1String(op), left, parseAdditive());
            }
        return left;
    }

    std::shared_ptr<ExprNode> parseAdditive()
    {
        auto left = parseMultiplicative();
        while (isOp("+") || isOp("-") || isOp("&")) {
            const QString op = tok_.text;
            advance();
            left = binary(op, left, parseMultiplicative());
        }
        return left;
    }

    std::shared_ptr<ExprNode> parseMultiplicative()
    {
        auto left = parseUnary();
        while (isOp("*") || isOp("/") || isWord("div") || isWord("mod")) {
            const QString op = tok_.text.toLower();
            advance();
            left = binary(op, left, parseUnary());
        }
        return left;
    }

    std::shared_ptr<ExprNode> parseUnary()
    {
        if (isOp("-") || isOp("+")) {
            DepthGuard guard(*this);
            const QString op = tok_.text;
            advance();
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Unary;
            n->name = op;
            n->children = {parseUnary()};
            return measured(std::move(n));
        }
        return parsePrimary();
    }

    std::shared_ptr<ExprNode> parsePrimary()
    {
        auto n = std::make_shared<ExprNode>();
        switch (tok_.kind) {
        case Token::Number:
            n->literal = Value::ofNumber(tok_.number);
            advance();
            return n;
        case Token::String:
            n->literal = Value::ofText(tok_.text);
            advance();
            return n;
        case Token::LParen: {
            advance();
            auto inner = parseOr();
            if (tok_.kind != Token::RParen)
                fail(QStringLiteral("missing \")\""));
            advance();
            return inner;
        }
        case Token::Ident: {
            n->kind = ExprNode::Name;
            n->name = tok_.text;
            advance();
            if (tok_.kind != Token::LParen)
                return n;
            n->kind = ExprNode::Call;
            // Arguments are split as written, so a host function can take a
            // text that is no expression (such as "=" or ";").
            int p = tok_.end;
            int depth = 0, argStart = p;
            QChar quote;
            for (;; ++p) {
                if (p >= src_.size())
                    fail(QStringLiteral("missing \")\" after the arguments of %1").arg(n->name));
                const QChar c = src_[p];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == '\'' || c == '"') {
                    quote = c;
                } else if (c == '(') {
                    ++depth;
                } else if ((c == ',' && depth == 0) || (c == ')' && depth-- == 0)) {
                    n->argumentTexts << src_.mid(argStart, p - argStart).trimmed();
                    argStart = p + 1;
                    if (c == ')')
                        break;
                }
            }
            if (n->argumentTexts.size() == 1 && n->argumentTexts[0].isEmpty())
                n->argumentTexts.clear();
            for (const QString& text : n->argumentTexts) {
                try {
                    n->children.push_back(Parser(text, depth_ + 1).parseAll());
                } catch (const ReportError& e) {
                    auto bad = std::make_shared<ExprNode>();
                    bad->kind = ExprNode::Invalid;
                    bad->name = e.text;
                    n->children.push_back(bad);
                }
            }
            pos_ = p + 1;
            advance();
            return measured(std::move(n));
        }
        default:
            fail(tok_.kind == Token::End ? QStringLiteral("unexpected end") : QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        }
    }

    const QString& src_;
    int depth_ = 0;
    int pos_ = 0;
    Token tok_;
};

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

int compareValues(const Value& a, const Value& b)
{
    if (a.readsAsNumber() && b.readsAsNumber()) {
        const double x = a.toNumber(), y = b.toNumber();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toText().compare(b.toText());
}

// div and mod work on whole numbers: each side is rounded, halves away from
// zero, to a 64-bit integer. A value the type cannot hold is refused rather
// than converted, which would be undefined (llround's result is unspecified
// and x86 gives the minimum, turning "1e19 div -1" into a trapping division).
long long wholeOperand(double value)
{
    constexpr double kTwoToThe63 = 9223372036854775808.0;  // exact as a double
    const double rounded = std::round(value);
    if (!(rounded >= -kTwoToThe63 && rounded < kTwoToThe63))
        throw ReportError(QStringLiteral("%1 is outside the integer range").arg(formatGeneral(value)));
    return static_cast<long long>(rounded);
}

double integerDivision(const QString& op, double dividend, double divisor)
{
    const long long x = wholeOperand(dividend), y = wholeOperand(divisor);
    if (y == 0)
        throw ReportError(QStringLiteral("division by zero"));
    // The one quotient past the range. C++ leaves the remainder undefined with
    // it, and x86 traps on both.
    if (x == std::numeric_limits<long long>::min() && y == -1)
        throw ReportError(QStringLiteral("integer overflow"));
    return op == QLatin1String("div") ? double(x / y) : double(x % y);
}

// Round(x, digits): digits past what a double holds leave x as it is, and a
// unit above the largest double rounds everything to 0. Digits are used as a
// double throughout, so no count converts to an int it does not fit.
double roundToDigits(double value, double digits)
{
    if (!std::isfinite(digits))
        throw ReportError(QStringLiteral("%1 is not a number of digits").arg(formatGeneral(digits)));
    const double scale = std::pow(10.0, std::trunc(digits));
    if (scale == 0)
        return 0;
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return value;
    return std::round(scaled) / scale;
}

QDateTime readDateTime(const Value& v, const QDateTime& fallback)
{
    const QString text = v.toText().trimmed();
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "HH:mm:ss"}) {
        QDateTime t = QDateTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (time.isValid())
        return QDateTime(fallback.date(), time);
    throw ReportError(QStringLiteral("\"%1\" is not a valid date and time").arg(text));
}

}  // namespace

QString formatNumberPattern(const QString& pattern, double value)
{
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i)
        if (QStringLiteral("0#.,").contains(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return pattern;
    const QString prefix = pattern.left(first), suffix = pattern.mid(last + 1);
    const QString body = pattern.mid(first, last - first + 1);
    const int dot = body.indexOf('.');
    const QString intPart = dot < 0 ? body : body.left(dot);
    const QString fracPart = dot < 0 ? QString() : body.mid(dot + 1);
    const int maxDecimals = fracPart.count('0') + fracPart.count('#');
    const int minDecimals = fracPart.count('0');
    const int minIntDigits = intPart.count('0');
    const bool grouping = intPart.contains(',');

    // Halves away from zero, as money is rounded on receipts.
    const double scale = std::pow(10.0, maxDecimals);
    double rounded = std::round(std::fabs(value) * scale + 1e-9) / scale;
    QString digits = QString::number(rounded, 'f', maxDecimals);
    QString whole = digits, fraction;
    if (maxDecimals > 0) {
        whole = digits.section('.', 0, 0);
        fraction = digits.section('.', 1, 1);
        while (fraction.size() > minDecimals && fraction.endsWith('0'))
            fraction.chop(1);
    }
    if (whole == QLatin1String("0") && minIntDigits == 0)
        whole.clear();
    while (whole.size() < minIntDigits)
        whole.prepend('0');
    if (grouping)
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, ',');
    QString result = whole;
    if (!fraction.isEmpty())
        result += '.' + fraction;
    if (result.isEmpty())
        result = QStringLiteral("0");
    const bool negative = value < 0 && rounded != 0;
    return prefix + (negative ? QStringLiteral("-") : QString()) + result + suffix;
}

QString formatDateTimePattern(const QString& pattern, const QDateTime& time)
{
    QString out;
    int i = 0;
    auto take = [&](const char* token) {
        if (pattern.mid(i, int(strlen(token))).compare(QLatin1String(token), Qt::CaseInsensitive) == 0) {
            i += int(strlen(token));
            return true;
        }
        return false;
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // "mm" right after an hour ("hh:mm", "hh时mm分") means minutes, as page
    // developers write it; literal text in between does not count.
    bool afterHour = false;
    while (i < pattern.size()) {
        if (take("yyyy"))
            out += QString::number(time.date().year()), afterHour = false;
        else if (take("yy"))
            out += two(time.date().year() % 100), afterHour = false;
        else if (take("mm"))
            out += two(afterHour ? time.time().minute() : time.date().month()), afterHour = false;
        else if (take("dd"))
            out += two(time.date().day()), afterHour = false;
        else if (take("hh"))
            out += two(time.time().hour()), afterHour = true;
        else if (take("nn"))
            out += two(time.time().minute()), afterHour = false;
        else if (take("ss"))
            out += two(time.time().second()), afterHour = false;
        else {
            const QChar c = pattern[i++];
            if (c.unicode() < 128 && c.isLetter())
                afterHour = false;
            out += c;
        }
    }
    return out;
}

ExpressionEvaluator::ExpressionEvaluator(ExpressionEnvironment environment) : env_(std::move(environment)) {}
ExpressionEvaluator::~ExpressionEvaluator() = default;

std::shared_ptr<ExprNode> ExpressionEvaluator::parsed(const QString& expression)
{
    auto it = cache_.find(expression);
    if (it != cache_.end())
        return it.value();
    auto node = Parser(expression).parseAll();
    cache_.insert(expression, node);
    return node;
}

Value ExpressionEvaluator::evaluate(const QString& expression)
{
    if (expression.trimmed().isEmpty())
        return Value::ofText({});
    // Host functions evaluate their arguments through here again.
    if (nesting_ >= kMaxDepth)
        throw ReportError(QStringLiteral("expression \"%1\": nested too deeply").arg(expression.left(40)));
    ++nesting_;
    struct Leave {
        int& n;
        ~Leave() { --n; }
    } leave{nesting_};
    return eval(*parsed(expression));
}

QString ExpressionEvaluator::expandText(const QString& text)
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
            out += text.mid(i);
            break;
        }
        out += evaluate(text.mid(i + 1, j - i - 1)).toText();
        i = j + 1;
    }
    return out;
}

Value ExpressionEvaluator::lookupName(const QString& name)
{
    if (env_.variables && env_.variables->contains(name))
        return Value::ofText(env_.variables->value(name));
    const int dot = name.indexOf('.');
    if (dot > 0 && env_.findDataSet) {
        if (ReportDataSet* ds = env_.findDataSet(name.left(dot))) {
            QVariant value = QString();
            ds->fieldValue(name.mid(dot + 1), value);
            return Value::ofText(value.toString());
        }
        return Value::ofText({});
    }
    if (sameName(name, "Page") || sameName(name, "Page#"))
        return Value::ofNumber(env_.page);
    if (sameName(name, "Pages") || sameName(name, "TotalPages")) {
        usedPageCount_ = true;
        return Value::ofNumber(env_.pages);
    }
    if (sameName(name, "Date"))
        return Value::ofText(env_.now.toString(QStringLiteral("yyyy-MM-dd")));
    if (sameName(name, "Time"))
        return Value::ofText(env_.now.toString(QStringLiteral("HH:mm:ss")));
    if (sameName(name, "Now"))
        return Value::ofText(env_.now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (sameName(name, "True"))
        return Value::ofBool(true);
    if (sameName(name, "False"))
        return Value::ofBool(false);
    return Value::ofText({});
}

Value ExpressionEvaluator::eval(const ExprNode& node)
{
    switch (node.kind) {
    case ExprNode::Literal:
        return node.literal;
    case ExprNode::Name:
        return lookupName(node.name);
    case ExprNode::Call:
        return callFunction(node);
    case ExprNode::Unary: {
        const Value v = eval(*node.children[0]);
        if (node.name == QLatin1String("not"))
            return Value::ofBool(!v.toBool());
        return Value::ofNumber(node.name == QLatin1String("-") ? -v.toNumber() : v.toNumber());
    }
    case ExprNode::Invalid:
        throw ReportError(node.name);
    case ExprNode::Binary:
        break;
    }
    const QString& op = node.name;
    if (op == QLatin1String("and"))
        return Value::ofBool(eval(*node.children[0]).toBool() && eval(*node.children[1]).toBool());
    if (op == QLatin1String("or"))
        return Value::ofBool(eval(*node.children[0]).toBool() || eval(*node.children[1]).toBool());
    const Value a = eval(*node.children[0]);
    const Value b = eval(*node.children[1]);
    if (op == QLatin1String("&"))
        return Value::ofText(a.toText() + b.toText());
    if (op == QLatin1String("+")) {
        if (a.readsAsNumber() && b.readsAsNumber())
            return Value::ofNumber(a.toNumber() + b.toNumber());
        return Value::ofText(a.toText() + b.toText());
    }
    if (op == QLatin1String("-"))
        return Value::ofNumber(a.toNumber() - b.toNumber());
    if (op == QLatin1String("*"))
        return Value::ofNumber(a.toNumber() * b.toNumber());
    if (op == QLatin1String("/") || op == QLatin1String("div") || op == QLatin1String("mod")) {
        const double d = b.toNumber();
        if (d == 0)
            throw ReportError(QStringLiteral("division by zero"));
        if (op == QLatin1String("/"))
            return Value::ofNumber(a.toNumber() / d);
        return Value::ofNumber(integerDivision(op, a.toNumber(), d));
    }
    const int c = compareValues(a, b);
    if (op == QLatin1String("="))
        return Value::ofBool(c == 0);
    if (op == QLatin1String("<>"))
        return Value::ofBool(c != 0);
    if (op == QLatin1String("<"))
        return Value::ofBool(c < 0);
    if (op == QLatin1String(">"))
        return Value::ofBool(c > 0);
    if (op == QLatin1String("<="))
        return Value::ofBool(c <= 0);
    return Value::ofBool(c >= 0);
}

Value ExpressionEvaluator::sum(const ExprNode& node)
{
    if (node.children.empty())
        throw ReportError(QStringLiteral("Sum needs an expression"));
    QString alias;
    if (node.children.size() > 1)
        alias = eval(*node.children[1]).toText();
    else {
        const QString& text = node.argumentTexts[0];
        static const QRegularExpression dotted(QStringLiteral("([^\\s()+\\-*/&=<>,'\"]+)\\.[^\\s()+\\-*/&=<>,'\"]+"));
        const auto m = dotted.match(text);
        if (m.hasMatch())
            alias = m.captured(1);
    }
    ReportDataSet* ds = env_.findDataSet ? env_.findDataSet(alias) : nullptr;
    if (!ds && node.children.size() > 1 && env_.findDataSet)  // the alias written bare, as Count takes it
        ds = env_.findDataSet(node.argumentTexts[1]);
    if (!ds)
        return Value::ofNumber(0);
    const int row = currentRow(ds);
    // A Sum or Count inside this one walks the same data set: it must put it
    // back on the row this loop is at, not the row the pages are at.
    const bool nested = walking_.contains(ds);
    const int outerRow = walking_.value(ds);
    struct Restore {
        QHash<ReportDataSet*, int>& walking;
        ReportDataSet* ds;
        bool nested;
        int outerRow;
        ~Restore()
        {
            if (nested)
                walking[ds] = outerRow;
            else
                walking.remove(ds);
        }
    } restore{walking_, ds, nested, outerRow};
    double total = 0;
    int index = 0;
    ds->first();
    while (!ds->eof()) {
        walking_[ds] = index++;
        const Value v = eval(*node.children[0]);
        if (!v.toText().trimmed().isEmpty())
            total += v.toNumber();
        ds->next();
    }
    moveTo(ds, row);
    return Value::ofNumber(total);
}

int ExpressionEvaluator::currentRow(ReportDataSet* ds) const
{
    const auto it = walking_.constFind(ds);
    if (it != walking_.constEnd())
        return it.value();
    return env_.rowOf ? env_.rowOf(ds) : -1;
}

void ExpressionEvaluator::moveTo(ReportDataSet* ds, int row)
{
    ds->first();
    for (int i = 0; i < row; ++i)
        ds->next();
}

Value ExpressionEvaluator::callFunction(const ExprNode& node)
{
    const QString& name = node.name;
    const auto arg = [&](int i) {
        if (i >= int(node.children.size()))
            throw ReportError(QStringLiteral("%1 needs %2 arguments").arg(name).arg(i + 1));
        return eval(*node.children[i]);
    };
    if (sameName(name, "FormatFloat"))
        return Value::ofText(formatNumberPattern(arg(0).toText(), arg(1).toNumber()));
    if (sameName(name, "FormatDateTime"))
        return Value::ofText(formatDateTimePattern(arg(0).toText(), readDateTime(arg(1), env_.now)));
    if (sameName(name, "IIF"))
        return arg(0).toBool() ? arg(1) : arg(2);
    if (sameName(name, "Sum"))
        return sum(node);
    if (sameName(name, "Count")) {
        ReportDataSet* ds = env_.findDataSet ? env_.findDataSet(arg(0).toText()) : nullptr;
        if (!ds && !node.argumentTexts.isEmpty() && env_.findDataSet)
            ds = env_.findDataSet(node.argumentTexts[0]);
        int n = 0;
        if (ds) {
            const int row = currentRow(ds);
            for (ds->first(); !ds->eof(); ds->next())
                ++n;
            moveTo(ds, row);
        }
        return Value::ofNumber(n);
    }
    if (sameName(name, "Round"))
        return Value::ofNumber(roundToDigits(arg(0).toNumber(), node.children.size() > 1 ? arg(1).toNumber() : 0));
    if (sameName(name, "Length"))
        return Value::ofNumber(arg(0).toText().size());
    if (sameName(name, "Trim"))
        return Value::ofText(arg(0).toText().trimmed());
    if (sameName(name, "Upper"))
        return Value::ofText(arg(0).toText().toUpper());
    if (sameName(name, "Lower"))
        return Value::ofText(arg(0).toText().toLower());
    QString value;
    if (env_.userFunction && env_.userFunction(name, node.argumentTexts, *this, value))
        return Value::ofText(value);
    throw ReportError(QStringLiteral("unknown function %1").arg(name));
}

}  // namespace report
