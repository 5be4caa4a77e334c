#pragma once
// Text operations on code-page (GBK) text that respect double-byte characters.

#include <string>
#include <string_view>

namespace ansi {

// Byte length of the character that starts at `pos` (1 or 2), by the code
// page's pairing rule (codec::characterLength).
size_t charLength(std::string_view text, size_t pos);

// Every occurrence of `from` replaced by `to`, scanning from the start; a match
// never starts or ends inside a double-byte character and inserted text is not
// scanned again. An empty `from` replaces nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Makes text safe between the double quotes of a script string literal:
// backslash, double quote, CR and LF, in that order. A lead byte without its
// trail byte becomes "?", as decoding would make it, so the result decodes on
// its own, whatever stands after it, to the text the page should see.
std::string EscapeForScript(std::string_view text);

// The same for a text that must also stay valid JSON: every other character
// below 0x20 is escaped too (a tab as "\t", NUL as "\u0000"), as a JSON parser
// rejects them raw.
std::string EscapeForJson(std::string_view text);

// Compares two texts ignoring the case of ASCII letters outside double-byte characters.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

// A decimal integer with an optional sign that fits an int; false for anything else.
bool parseDecimal(std::string_view text, int& value);

// Blanks (space and tab) removed at both ends.
std::string_view trimBlanks(std::string_view text);

}  // namespace ansi
