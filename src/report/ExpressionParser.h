#pragma once
// The parsed form of a report expression. Calls keep their arguments as
// written beside the parsed ones: a host function may take a text that is no
// expression (such as "=" or ";").

#include "report/ReportValue.h"

#include <QStringList>
#include <memory>
#include <vector>

namespace report {

// Deeper nesting than any template needs; it keeps the recursion of both the
// parser and the evaluator bounded.
constexpr int kMaxExpressionDepth = 200;

struct ExprNode {
    enum Kind { Literal, Name, Unary, Binary, Call, Invalid } kind = Literal;
    Value literal;
    QString name;  // name, operator or function
    std::vector<std::shared_ptr<ExprNode>> children;
    QStringList argumentTexts;  // calls: the arguments as written
    int height = 1;             // levels of the tree from this node down
};

// Throws ReportError on a syntax error. An argument of a call that does not
// parse becomes an Invalid node, which fails only when it is evaluated.
std::shared_ptr<ExprNode> parseExpression(const QString& source);

}  // namespace report
