#pragma once
// Conversions between the host's code-page text (GBK, "ansi"), UTF-8 and UTF-16.
//
// The host keeps command text in the system's ANSI code page, as its pages and
// settings files expect. By convention a std::string named ansi... / *Ansi holds
// GBK bytes, one named utf8... holds UTF-8, and a QString holds UTF-16.
// A character the code page lacks becomes "?".
// String literals in the sources are UTF-8: see ANSI() below.

#include <QString>
#include <string>
#include <string_view>

namespace codec {

std::string utf16ToAnsi(const QString& text);
QString ansiToUtf16(std::string_view ansi);

std::string utf8ToAnsi(std::string_view utf8);
std::string ansiToUtf8(std::string_view ansi);

// True when the byte opens a double-byte character of the code page.
inline bool isLeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// True when the byte can close a double-byte character.
inline bool isTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// Byte length (1 or 2) of the character that `text` starts with; `text` is not
// empty. A lead byte pairs only with a real trail byte: a stray lead byte is a
// character of its own (one "?" when decoded) and the byte after it starts the
// next one. Decoding and every scan of code-page text follow this one rule, so
// they always agree on where a quote, a backslash or a line break stands.
inline size_t characterLength(std::string_view text)
{
    return (text.size() >= 2 && isLeadByte(static_cast<unsigned char>(text[0])) &&
            isTrailByte(static_cast<unsigned char>(text[1])))
               ? 2
               : 1;
}

}  // namespace codec

// Source files are UTF-8; ANSI("文本") is that literal in the code page, converted
// once per call site. Use it wherever a literal meets code-page text.
#define ANSI(utf8Literal)                                                                                              \
    ([]() -> const std::string& {                                                                                      \
        static const std::string converted = codec::utf8ToAnsi(utf8Literal);                                           \
        return converted;                                                                                              \
    }())
