#pragma once
// The report expression language.
//
//   literals      12, 0.5, 'text', "text"
//   names         _shop (a variable), goods.name (field of the data set goods,
//                 case-sensitive), Page, Pages, Date, Time, Now
//   operators     + - * /  (the page's values are texts: a + b joins two texts
//                 and adds when one side is a number and the other reads as
//                 one; - * / read texts as numbers),
//                 div mod (on whole numbers: each side is rounded to a 64-bit
//                 integer, and one past that range is an error),
//                 & (always joins), = <> < > <= >=, and, or, not, parentheses
//   built-ins     FormatFloat(pattern, x), FormatDateTime(pattern, t), IIF(c, a, b),
//                 Sum(expr [, alias]), Count(alias), Avg, Min, Max (as Sum),
//                 Sum(expr, BandName), Count(BandName), Avg/Min/Max(expr, BandName):
//                 over the rows that band has printed in the object's scope
//                 (its group, page or the report), Round(x [, digits]),
//                 Length(s), Trim(s), Upper(s), Lower(s)
//   other names   handed to the host's user-function handler with the argument
//                 texts as written; the handler evaluates those it needs.
//
// A memo text holds expressions between "[" and "]"; expandText replaces each
// by its value. Unknown variables and fields read as empty text, so a body
// without an optional member still prints.

#include "report/ReportValue.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>
#include <memory>

namespace report {

class ReportDataSet;
class ReportVariables;
class ExpressionEvaluator;
struct ExprNode;

// Returns true and sets value when it knows the function.
using UserFunctionHandler = std::function<bool(const QString& name, const QStringList& argumentTexts,
                                               ExpressionEvaluator& evaluator, QString& value)>;

// The rows a data band has printed in the scope of the object being laid out.
struct BandRows {
    ReportDataSet* dataSet = nullptr;
    std::vector<int> rows;
};

struct ExpressionEnvironment {
    // Fills the rows of the band named so; false when no band has that name.
    std::function<bool(const QString& bandName, BandRows& rows)> bandRows;
    std::function<ReportDataSet*(const QString& alias)> findDataSet;
    // Row the engine has walked a data set to, so Sum can put it back; -1 if unknown.
    std::function<int(ReportDataSet*)> rowOf;
    const ReportVariables* variables = nullptr;
    UserFunctionHandler userFunction;
    int page = 1;
    int pages = 0;
    QDateTime now = QDateTime::currentDateTime();
};

class ExpressionEvaluator {
public:
    explicit ExpressionEvaluator(ExpressionEnvironment environment);
    ~ExpressionEvaluator();

    // Throws ReportError on a syntax error or a failed conversion.
    Value evaluate(const QString& expression);
    QString expandText(const QString& text);
    // As expandText, each value printed through `format`.
    QString expandText(const QString& text, const std::function<QString(const Value&)>& format);

    ExpressionEnvironment& environment() { return env_; }
    // True once an expression asked for the page count.
    bool usedPageCount() const { return usedPageCount_; }

private:
    struct FixedNames;
    struct BuiltIns;

    Value eval(const ExprNode& node);
    Value unary(const ExprNode& node);
    Value binary(const ExprNode& node);
    Value callFunction(const ExprNode& node);
    // Argument `index` of a built-in call, evaluated; throws when it is missing.
    Value argument(const ExprNode& call, int index);
    Value lookupName(const QString& name);
    enum class Total { Sum, Avg, Min, Max };
    Value total(const ExprNode& node, Total kind);
    Value count(const ExprNode& node);
    // The data set and rows an aggregate walks: a band's printed rows, else
    // every row of a data set. False when neither is named.
    bool aggregateRows(const ExprNode& node, int aliasArgument, BandRows& rows);
    // Evaluates `expression` on each of the rows, the data set standing on each.
    void walkRows(const BandRows& rows, const std::function<void()>& onRow);
    // The row a data set stands on: the one a Sum walking it has reached,
    // else the one the pages have reached.
    int currentRow(ReportDataSet* ds) const;
    static void moveTo(ReportDataSet* ds, int row);
    std::shared_ptr<ExprNode> parsed(const QString& expression);

    ExpressionEnvironment env_;
    QHash<QString, std::shared_ptr<ExprNode>> cache_;
    bool usedPageCount_ = false;
    int nesting_ = 0;
    QHash<ReportDataSet*, int> walking_;  // data sets a Sum is walking, and its row
};

}  // namespace report
