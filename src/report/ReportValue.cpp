/*
 * Converts expression values between numbers, texts and truth values, and prints numbers in their
 * general form.
 */
#include "report/ReportValue.h"

#include "report/ReportError.h"

#include <cmath>

namespace report {

namespace {

bool parseNumber(const QString& text, double* out)
{
    const QString trimmed = text.trimmed();
    // Empty or blank text never reads as a number.
    if (trimmed.isEmpty())
        return false;
    bool ok = false;
    const double v = trimmed.toDouble(&ok);
    if (ok && out)
        *out = v;
    return ok;
}

}  // namespace

QString formatGeneral(double number)
{
    // This also catches -0, which prints as "0" rather than "-0".
    if (number == 0)
        return QStringLiteral("0");
    // Whole numbers below 1e15 print without a decimal part, so 3.0 gives "3"; others keep 15
    // significant digits, so 0.1 + 0.2 prints as "0.3".
    if (std::fabs(number) < 1e15 && number == std::floor(number))
        return QString::number(static_cast<long long>(number));
    return QString::number(number, 'g', 15);
}

bool Value::readsAsNumber() const { return isNumber_ || parseNumber(text_, nullptr); }

double Value::toNumber() const
{
    if (isNumber_)
        return number_;
    double v = 0;
    if (!parseNumber(text_, &v))
        throw ReportError(QStringLiteral("\"%1\" is not a valid number").arg(text_));
    return v;
}

QString Value::toText() const { return isNumber_ ? formatGeneral(number_) : text_; }

bool Value::toBool() const
{
    if (isNumber_)
        return number_ != 0;
    // "TRUE" counts as true; other words such as "yes" are false, while any nonzero number text is
    // true.
    if (text_.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    double v = 0;
    return parseNumber(text_, &v) && v != 0;
}

}  // namespace report
