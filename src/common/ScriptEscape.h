#pragma once
// Text from outside the host (a scanner, a scale, a broker, a report's data)
// put into page script. A page quotes a placeholder in double or single quotes,
// in a template literal (`...`) or in a raw one (String.raw`...`); the forms
// here keep such text from ending that literal or opening a ${...} in it.

#include <QString>
#include <string>
#include <string_view>

namespace script_escape {

// The escape for `c` ("\\\\", "\\\"", "\\'", "\\`", "\\$", "\\r", "\\n", "\\x00",
// and "\\u2028" / "\\u2029" for the two separators script reads as line ends),
// or nullptr when `c` stands as it is. Each escape stands for its own character
// in a quoted string and in a template literal alike.
const char* of(char16_t c);

// `text` with every character escaped as of() says: the page receives exactly
// the text, whichever quotes (or template literal) hold the placeholder.
QString forAnyLiteral(const QString& text);

// The same for code-page text. A lead byte without its trail byte comes out as
// the "?" it decodes to, so the result never pairs with what follows it.
std::string ansiForAnyLiteral(std::string_view ansiText);

// For values put in where pages take them in a raw literal as well as in
// quotes, so escapes would show: code-page text in which every character that
// could end a literal is replaced by its full-width form (" ' ` \ $ become
// ＂ ＇ ｀ ＼ ＄) and every CR and LF by a space. Everything else stays.
std::string ansiWithoutQuoteCharacters(std::string_view ansiText);

}  // namespace script_escape
