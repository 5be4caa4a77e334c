#pragma once
// What a script engine makes of one string literal of page script, for the
// tests and fuzz targets that check the host's escaping without a browser.

#include <QString>
#include <optional>

namespace script_literal {

// The value of the literal whose text between its quotes is `body`, quoted by
// `quote` (a backtick: a template literal), reading the escapes the host
// writes: \r, \n, \xHH, \uHHHH, and a backslash before any other character
// for that character. Nothing when a quote in it would end it early, a "${"
// would open a substitution, a line end stands raw in a quoted string, or a
// backslash would escape the closing quote.
inline std::optional<QString> valueOf(const QString& body, QChar quote)
{
    QString value;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == quote || (quote == '`' && c == '$' && i + 1 < body.size() && body[i + 1] == '{'))
            return std::nullopt;
        if (quote != '`' && (c == '\r' || c == '\n' || c == QChar(0x2028) || c == QChar(0x2029)))
            return std::nullopt;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++i == body.size())
            return std::nullopt;
        const QChar next = body[i];
        if (next == 'x' || next == 'u') {
            const int digits = next == 'x' ? 2 : 4;
            const QString digitsText = body.mid(i + 1, digits);
            bool hex = false;
            const uint code = digitsText.toUInt(&hex, 16);
            if (digitsText.size() != digits || !hex)
                return std::nullopt;
            value += QChar(char16_t(code));
            i += digits;
            continue;
        }
        value += next == 'r' ? QChar('\r') : next == 'n' ? QChar('\n') : next;
    }
    return value;
}

// The same for a whole script that must be that one literal, its quotes included.
inline std::optional<QString> valueOfQuoted(const QString& script, QChar quote)
{
    if (script.size() < 2 || !script.startsWith(quote) || !script.endsWith(quote))
        return std::nullopt;
    return valueOf(script.mid(1, script.size() - 2), quote);
}

}  // namespace script_literal
