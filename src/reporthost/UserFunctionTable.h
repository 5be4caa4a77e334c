#pragma once
// The host's report functions as templates call them and the designer lists
// them: one row each, with what the engine registers and what it runs.

#include <QStringList>
#include <string>
#include <vector>

namespace report {
class ExpressionEvaluator;
}
class ReportHost;

// One call of a user function from a template. Some arguments are evaluated
// as expressions, others taken as written, as each function has always read them.
class UserFunctionCall {
public:
    UserFunctionCall(const QString& name, const QStringList& arguments, report::ExpressionEvaluator& evaluator,
                     ReportHost& host)
        : name_(name), arguments_(arguments), evaluator_(evaluator), host_(host)
    {
    }

    bool hasArguments() const { return !arguments_.isEmpty(); }
    // Argument `index` evaluated, as a code-page text or as a number.
    std::string evaluated(int index) const;
    double number(int index) const;
    // Argument `index` as written; one quoted literal stands for its content.
    std::string written(int index) const;
    // Argument `index` as a written whole number; throws ReportError otherwise.
    int writtenInteger(int index) const;
    ReportHost& host() const { return host_; }

private:
    const QString& argument(int index) const;

    const QString& name_;
    const QStringList& arguments_;
    report::ExpressionEvaluator& evaluator_;
    ReportHost& host_;
};

struct UserFunction {
    const char* name;                                  // as templates call it, in any case
    const char* category;                              // the designer's group
    const char* parameterKinds;                        // one letter per parameter: S text, N number
    const char* registration;                          // "signature|description", as the designer shows it
    std::string (*run)(const UserFunctionCall& call);  // the code-page result
};

// In the order the designer lists them.
const std::vector<UserFunction>& userFunctions();
// The function called `name` in any case, else null.
const UserFunction* findUserFunction(const QString& name);
