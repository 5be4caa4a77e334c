/*
 * Turns JSON scalars into report texts. Strings convert to the code page; integers print exactly
 * below 1e15 in magnitude and otherwise take the same 15-digit general form as floats.
 */
#include "reporthost/JsonValueText.h"

#include "common/Codec.h"

#include <cmath>
#include <cstdio>

using Json = nlohmann::ordered_json;

namespace {

std::string generalNumber(double v)
{
    char text[64];
    // %.15G gives 15 significant digits with trailing zeros dropped: 12.50 gives 12.5, 1e20 gives
    // 1E+20 and 1e-5 gives 1E-05.
    std::snprintf(text, sizeof text, "%.15G", v);
    std::string s = text;
    // Exponents as 1E20 and 1E-5, without "+" or leading zeros.
    const size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-'))
            exponent.erase(0, 1);
        // Strips leading zeros; an exponent made only of zeros becomes 0.
        exponent.erase(0, exponent.find_first_not_of('0'));
        s = mantissa + "E" + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
    }
    return s;
}

}  // namespace

std::string jsonValueText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string: return codec::utf8ToAnsi(value.get<std::string>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        // For example, 1234567890123456789 is past 1e15 and reads 1.23456789012346E18.
        if (std::abs(value.get<double>()) < 1e15)
            return value.dump();
        return generalNumber(value.get<double>());
    case Json::value_t::number_float: return generalNumber(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? "True" : "False";
    default: return {};
    }
}

// Runs member names through the code page the same way values go, so a name and a value with the
// same text read alike.
QString bodyText(const std::string& utf8) { return codec::ansiToUtf16(codec::utf8ToAnsi(utf8)); }
