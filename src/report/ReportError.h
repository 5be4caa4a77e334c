#pragma once
// The failure the report engine raises: a bad template, an expression it cannot
// evaluate, an output it cannot write. The message is UTF-16 for the user.

#include <QString>
#include <stdexcept>

namespace report {

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

}  // namespace report
