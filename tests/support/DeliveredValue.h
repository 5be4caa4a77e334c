#pragma once
// Reads back, from the scripts a recording target holds, what a delivery put
// into the page's variable and which callback ran.

#include <QString>
#include <QStringList>
#include <optional>

namespace delivered {

struct Delivery {
    QString variable;
    QString value;     // as the page's variable holds it
    QString callback;  // the script run after the value
};

namespace detail {

inline QString unescaped(const QString& piece)
{
    QString value;
    for (qsizetype k = 0; k < piece.size(); ++k) {
        if (piece[k] != '\\' || k + 1 == piece.size()) {
            value += piece[k];
            continue;
        }
        const QChar next = piece[++k];
        value += next == 'r' ? QChar('\r') : next == 'n' ? QChar('\n') : next;
    }
    return value;
}

}  // namespace detail

// The delivery that starts at scripts[first] ("var v=\"<first piece>\";"), or nothing.
inline std::optional<Delivery> read(const QStringList& scripts, qsizetype first = 0)
{
    if (first >= scripts.size())
        return std::nullopt;
    const QString& declaration = scripts[first];
    const qsizetype assign = declaration.indexOf(QStringLiteral("=\""));
    if (!declaration.startsWith("var ") || assign < 0 || !declaration.endsWith("\";"))
        return std::nullopt;
    Delivery d;
    d.variable = declaration.mid(4, assign - 4);
    d.value = detail::unescaped(declaration.mid(assign + 2, declaration.size() - assign - 4));
    const QString piecePrefix = d.variable + "+=\"";
    qsizetype i = first + 1;
    for (; i < scripts.size() && scripts[i].startsWith(piecePrefix); ++i)
        d.value += detail::unescaped(scripts[i].mid(piecePrefix.size(), scripts[i].size() - piecePrefix.size() - 2));
    if (i < scripts.size())
        d.callback = scripts[i];
    return d;
}

}  // namespace delivered
