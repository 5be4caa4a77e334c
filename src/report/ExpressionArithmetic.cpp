#include "report/ExpressionArithmetic.h"

#include "report/ReportError.h"

#include <cmath>
#include <limits>

namespace report {

int compareValues(const Value& a, const Value& b)
{
    if (a.readsAsNumber() && b.readsAsNumber()) {
        const double x = a.toNumber(), y = b.toNumber();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toText().compare(b.toText());
}

namespace {

// div and mod work on whole numbers: each side is rounded, halves away from
// zero, to a 64-bit integer. A value the type cannot hold is refused rather
// than converted, which would be undefined (llround leaves its result open
// and x86 gives the minimum, turning "1e19 div -1" into a trapping division).
long long wholeOperand(double value)
{
    constexpr double kTwoToThe63 = 9223372036854775808.0;  // exact as a double
    const double rounded = std::round(value);
    if (!(rounded >= -kTwoToThe63 && rounded < kTwoToThe63))
        throw ReportError(QStringLiteral("%1 is outside the integer range").arg(formatGeneral(value)));
    return static_cast<long long>(rounded);
}

}  // namespace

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

}  // namespace report
