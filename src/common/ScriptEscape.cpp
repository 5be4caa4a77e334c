#include "common/ScriptEscape.h"

#include "common/Codec.h"

namespace script_escape {

namespace {

// The full-width form GBK holds for each ASCII character that can end a
// literal; line breaks become spaces.
QChar withoutQuoteCharacter(QChar c)
{
    switch (c.unicode()) {
    case u'"': return QChar(0xFF02);
    case u'\'': return QChar(0xFF07);
    case u'`': return QChar(0xFF40);
    case u'\\': return QChar(0xFF3C);
    case u'$': return QChar(0xFF04);
    case u'\r':
    case u'\n': return QChar(u' ');
    default: return c;
    }
}

}  // namespace

const char* of(char16_t c)
{
    switch (c) {
    case u'\\': return "\\\\";
    case u'"': return "\\\"";
    case u'\'': return "\\'";
    case u'`': return "\\`";
    case u'$': return "\\$";
    case u'\r': return "\\r";
    case u'\n': return "\\n";
    case u'\0': return "\\x00";
    case u'\u2028': return "\\u2028";
    case u'\u2029': return "\\u2029";
    default: return nullptr;
    }
}

QString forAnyLiteral(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        if (const char* escape = of(c.unicode()))
            escaped += QLatin1String(escape);
        else
            escaped += c;
    }
    return escaped;
}

// Through UTF-16, where every character is whole: a trail byte that looks like
// a backslash or a quote is never taken for one, and a stray lead byte has
// already become "?".
std::string ansiForAnyLiteral(std::string_view ansiText)
{
    return codec::utf16ToAnsi(forAnyLiteral(codec::ansiToUtf16(ansiText)));
}

std::string ansiWithoutQuoteCharacters(std::string_view ansiText)
{
    QString text = codec::ansiToUtf16(ansiText);
    for (QChar& c : text)
        c = withoutQuoteCharacter(c);
    return codec::utf16ToAnsi(text);
}

}  // namespace script_escape
