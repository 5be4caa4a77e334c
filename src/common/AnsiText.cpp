#include "common/AnsiText.h"

#include "common/Codec.h"
#include "common/JsonEscape.h"

#include <climits>
#include <cstring>

namespace ansi {

size_t charLength(std::string_view text, size_t pos) { return codec::characterLength(text.substr(pos)); }

namespace {

// True when `from` matches at the character boundary `pos` and the match ends on a boundary too.
bool matchesAt(std::string_view text, size_t pos, std::string_view from)
{
    if (text.size() - pos < from.size() || std::memcmp(text.data() + pos, from.data(), from.size()) != 0)
        return false;
    size_t end = pos;
    while (end < pos + from.size())
        end += charLength(text, end);
    return end == pos + from.size();
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t copiedUpTo = 0;
    size_t pos = 0;
    const auto first = static_cast<unsigned char>(from[0]);
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) == first && matchesAt(text, pos, from)) {
            out.append(text, copiedUpTo, pos - copiedUpTo);
            out.append(to);
            pos += from.size();
            copiedUpTo = pos;
        } else {
            pos += charLength(text, pos);
        }
    }
    out.append(text, copiedUpTo, std::string_view::npos);
    return out;
}

namespace {

const char* scriptEscapeOf(char c)
{
    switch (c) {
    case '\\': return "\\\\";
    case '"': return "\\\"";
    case '\r': return "\\r";
    case '\n': return "\\n";
    default: return nullptr;
    }
}

// One pass gives what the four replacements in turn give (backslash, double
// quote, CR, LF): each inserted backslash belongs to its own escape and is never
// doubled again. Double-byte characters are stepped over whole, so a trail byte
// that looks like a backslash stays as it is.
//
// A stray lead byte is written as the "?" it decodes to. Left as it is, it
// would pair with the backslash of the escape after it, or with whatever byte
// follows the literal, and the decoded script would hold a bare quote or lose a
// character; as "?" the escaped text decodes on its own to the same text.
template <typename EscapeOf> std::string escapeSingleBytes(std::string_view text, EscapeOf escapeOf)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = charLength(text, pos);
        const char c = text[pos];
        if (length == 2)
            out.append(text, pos, 2);
        else if (codec::isLeadByte(static_cast<unsigned char>(c)))
            out += '?';
        else if (const char* escape = escapeOf(c))
            out += escape;
        else
            out += c;
        pos += length;
    }
    return out;
}

}  // namespace

std::string EscapeForScript(std::string_view text) { return escapeSingleBytes(text, scriptEscapeOf); }

std::string EscapeForJson(std::string_view text) { return escapeSingleBytes(text, json_escape::of); }

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size();) {
        size_t len = charLength(a, i);
        if (len == 1) {
            unsigned char x = static_cast<unsigned char>(a[i]);
            unsigned char y = static_cast<unsigned char>(b[i]);
            if (x >= 'a' && x <= 'z')
                x = static_cast<unsigned char>(x - 32);
            if (y >= 'a' && y <= 'z')
                y = static_cast<unsigned char>(y - 32);
            if (x != y)
                return false;
        } else if (a.compare(i, 2, b.substr(i, 2)) != 0) {
            return false;
        }
        i += len;
    }
    return true;
}

bool parseDecimal(std::string_view text, int& value)
{
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
        if (v > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > INT_MAX || v < INT_MIN)
        return false;
    value = static_cast<int>(v);
    return true;
}

std::string_view trimBlanks(std::string_view text)
{
    size_t begin = 0;
    while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    size_t end = text.size();
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(begin, end - begin);
}

}  // namespace ansi
