#pragma once
// The host's own report functions, on code-page (GBK) texts. copy_left,
// copy_right, intTOcn and INI count bytes (a Chinese character is two);
// replacing and DelIntOrZiMu work on characters.

#include <string>

namespace report_functions {

// Chinese upper-case money words: 1234.56 -> 壹仟贰佰叁拾肆元伍角陆分.
// Throws report::ReportError for an infinite or undefined amount.
std::string MoneyCn(double amount);
// The Chinese numeral of the ASCII digit at byte `index` (1-based), else empty.
std::string intTOcn(const std::string& text, int index);
std::string copy_left(const std::string& text, int count);
std::string copy_right(const std::string& text, int count);
// Every ASCII digit and letter removed.
std::string DelIntOrZiMu(const std::string& text);
// Replaces the first occurrence again and again until none is left. When the
// replacement contains the searched text that would never end: then every
// occurrence is replaced once, left to right, in a single pass. So too when
// a longer replacement makes the text grow by more than 16 Ki characters.
std::string replacing(const std::string& text, const std::string& searched, const std::string& replacement);
// The text between the first `start` marker and the first `end` marker found
// from that marker on (the marker itself included in that search).
std::string INI(const std::string& text, const std::string& start, const std::string& end);
// prefix + "yymmddhhnnss" (local time) + eight random digits.
std::string Create_ID(const std::string& prefix);

}  // namespace report_functions
