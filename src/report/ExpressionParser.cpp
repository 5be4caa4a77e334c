/*
 * Turns a report expression into an ExprNode tree by recursive descent, with a lexer that always
 * holds exactly one token of lookahead in tok_. Each precedence level has its own method, from
 * loosest to tightest: or, and, not, comparison, additive (+ - &), multiplicative (* / div mod),
 * prefix sign, then primary. Two limits bound the recursion: DepthGuard counts nesting against
 * kMaxExpressionDepth, and measured() checks each node's height against kMaxHeight as nodes are
 * built. Call arguments are cut from the raw source text and each is parsed by a fresh nested
 * Parser, which carries the outer depth forward.
 */
#include "report/ExpressionParser.h"

#include "report/ReportError.h"

#include <algorithm>

namespace report {

namespace {

// start and end are offsets into the source, used to resume raw scanning after a call's "(". For
// strings, text holds the value with the quotes removed and doubled quotes collapsed.
struct Token {
    enum Kind { End, Number, String, Ident, Op, LParen, RParen, Comma } kind = End;
    QString text;
    double number = 0;
    int start = 0, end = 0;
};

// Dots, '#' and any non-ASCII character are identifier characters, so a dotted name such as
// "Table.Field" lexes as one Ident. A leading digit is claimed by the number branch of advance()
// first.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '.' || c == '#' || c.unicode() > 127; }

// Evaluation recurses once per level of the tree, and a flat chain such as
// "1+1+1+..." adds a level per operator without any nesting: bound it too.
constexpr int kMaxHeight = 1000;

class Parser {
public:
    // The constructor lexes the first token so parsing can start at once. src_ is only a
    // reference, so the source string must outlive the parser.
    explicit Parser(const QString& source, int depth = 0) : src_(source), depth_(depth) { advance(); }

    // Parsing must consume the whole text. For example, "1 2" parses "1" and then fails on the
    // leftover "2".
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

    // Lexes one token starting at pos_ and leaves pos_ just past it. At the end of the text it
    // yields an End token whose start and end both equal the length.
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
        // A leading dot counts as a number only when a digit follows it, so ".5" is a number while
        // a lone "." is read as an identifier.
        if (c.isDigit() || (c == '.' && pos_ + 1 < src_.size() && src_[pos_ + 1].isDigit())) {
            int p = pos_;
            while (p < src_.size() && (src_[p].isDigit() || src_[p] == '.'))
                ++p;
            // The exponent is taken only when digits follow it. "2e+5" reads as 200000, but in
            // "2e" the number stops before the "e", which then lexes as an identifier.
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
                    // Inside a string, a doubled quote stands for one quote character: 'it''s'
                    // gives it's.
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
            // Both ',' and ';' lex as Comma. Only ',' splits call arguments in parsePrimary's raw
            // scan.
            tok_.kind = Token::Comma, tok_.text = c, ++pos_;
        } else {
            // Two-character operators are tried before single characters, so "<=" does not lex as
            // "<" followed by "=".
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

    // Keywords match case-insensitively, so "OR", "Or" and "or" all work. They are ordinary Ident
    // tokens, which means "or" cannot be used as a name.
    bool isWord(const char* word) const
    {
        return tok_.kind == Token::Ident && tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char* op) const { return tok_.kind == Token::Op && tok_.text == QLatin1String(op); }

    // Sets the node's height from its children's; fails when it is too tall.
    std::shared_ptr<ExprNode> measured(std::shared_ptr<ExprNode> n)
    {
        // Children are built, and so measured, before their parent, so each height is one more
        // than the tallest child. Tracing "1+2+3": each literal is 1, "1+2" is 2, and the outer
        // "+" is 3.
        for (const auto& child : n->children)
            n->height = std::max(n->height, child->height + 1);
        if (n->height > kMaxHeight)
            fail(QStringLiteral("too long"));
        return n;
    }

    // Operands are attached in order, left then right. The new node's height is checked at once.
    std::shared_ptr<ExprNode> binary(const QString& op, std::shared_ptr<ExprNode> a, std::shared_ptr<ExprNode> b)
    {
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Binary;
        n->name = op;
        n->children = {std::move(a), std::move(b)};
        return measured(std::move(n));
    }

    // DepthGuard holds one nesting level for as long as its scope lasts. Its destructor gives the
    // level back, even when a later fail() throws.
    struct DepthGuard {
        Parser& parser;
        explicit DepthGuard(Parser& p) : parser(p)
        {
            if (++parser.depth_ > kMaxExpressionDepth)
                parser.fail(QStringLiteral("nested too deeply"));
        }
        ~DepthGuard() { --parser.depth_; }
    };

    // Each parseOr call holds a depth level, so every "(" costs one level through parsePrimary.
    // The loop makes "or" left-associative: "a or b or c" is (a or b) or c.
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

    // "not" binds looser than comparison, so "not a = b" means not (a = b). Stacked "not"s
    // recurse, and each takes one depth level.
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

    // At most one comparison is taken. In "1<2<3", the second "<" reaches parseAll as a leftover
    // token and fails there. The list order is irrelevant because "<=" and ">=" were already lexed
    // as single tokens.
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
        // "&" shares precedence and left-associativity with "+" and "-".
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
            // The operator name is lowercased, so "DIV" and "Mod" become "div" and "mod". toLower
            // leaves "*" and "/" unchanged.
            const QString op = tok_.text.toLower();
            advance();
            left = binary(op, left, parseUnary());
        }
        return left;
    }

    std::shared_ptr<ExprNode> parseUnary()
    {
        // Prefix signs stack by recursion, so "--1" becomes two nested Unary nodes, and each one
        // takes a depth level.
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

    // Number and text literals keep the default Literal kind. Parentheses create no node of their
    // own: they return the inner tree directly.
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
            // A name becomes a call only when "(" directly follows it as the next token.
            if (tok_.kind != Token::LParen)
                return n;
            n->kind = ExprNode::Call;
            // Arguments are split as written, so a host function can take a
            // text that is no expression (such as "=" or ";").
            int p = tok_.end;
            // The scan starts just after the "(" and tracks quotes and parenthesis depth. Commas
            // and ")" inside quotes or inner parentheses do not end an argument.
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
            // "f()" yields one empty argument text, which is dropped so the call has no arguments.
            // "f(,)" keeps two empty texts, and each becomes an Invalid node.
            if (n->argumentTexts.size() == 1 && n->argumentTexts[0].isEmpty())
                n->argumentTexts.clear();
            for (const QString& text : n->argumentTexts) {
                try {
                    // Each nested parser starts one level deeper, so nesting through call
                    // arguments counts against the same limit. A parse error in one argument is
                    // stored as an Invalid node with the message, and the rest of the call still
                    // parses.
                    n->children.push_back(Parser(text, depth_ + 1).parseAll());
                } catch (const ReportError& e) {
                    auto bad = std::make_shared<ExprNode>();
                    bad->kind = ExprNode::Invalid;
                    bad->name = e.text;
                    n->children.push_back(bad);
                }
            }
            // The tokens between the parentheses were never lexed by this parser. Lexing resumes
            // just past the closing ")".
            pos_ = p + 1;
            advance();
            return measured(std::move(n));
        }
        default:
            // Any other token cannot start an operand: an operator, ")", a comma, or the end of
            // the text.
            fail(tok_.kind == Token::End ? QStringLiteral("unexpected end")
                                         : QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        }
    }

    // The source is borrowed, not copied.
    const QString& src_;
    int depth_ = 0;
    int pos_ = 0;
    Token tok_;
};

}  // namespace

// The temporary Parser lives until the end of this statement, so the reference to source stays
// valid for the whole parse.
std::shared_ptr<ExprNode> parseExpression(const QString& source) { return Parser(source).parseAll(); }

}  // namespace report
