#pragma once
// The arithmetic and comparisons of the expression language.

#include "report/ReportValue.h"

namespace report {

// Numerically when both sides read as numbers, else as texts: <0, 0 or >0.
int compareValues(const Value& a, const Value& b);
// div or mod (op) on whole numbers; throws ReportError for a zero divisor or
// an operand outside the 64-bit integers.
double integerDivision(const QString& op, double dividend, double divisor);
// Round(x, digits), halves away from zero.
double roundToDigits(double value, double digits);

}  // namespace report
