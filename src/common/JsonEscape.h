#pragma once
// How an ASCII character is written inside a JSON string. Every character
// below 0x20 must be escaped there: a raw tab or NUL makes a parser reject
// the whole text, where a script literal would have taken it.

namespace json_escape {

// The escape for `c` (`\\`, `\"`, `\b` `\t` `\n` `\f` `\r`, `\u00XX` for the
// other control characters), or nullptr when `c` stands as it is. Bytes of
// 0x80 and above stand as they are, so a byte-wise pass over UTF-8 or
// code-page text never splits a character.
const char* of(char c);

}  // namespace json_escape
