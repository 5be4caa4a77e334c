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

// The delivery that starts at scripts[first] ("var v=\"\";"), or nothing.
inline std::optional<Delivery> read(const QStringList& scripts, qsizetype first = 0)
{
    if (first >= scripts.size() || !scripts[first].startsWith("var ") || !scripts[first].endsWith("=\"\";"))
        return std::nullopt;
    Delivery d;
    d.variable = scripts[first].mid(4, scripts[first].size() - 4 - 4);
    const QString piecePrefix = d.variable + "+=\"";
    qsizetype i = first + 1;
    for (; i < scripts.size() && scripts[i].startsWith(piecePrefix); ++i) {
        const QString piece = scripts[i].mid(piecePrefix.size(), scripts[i].size() - piecePrefix.size() - 2);
        for (qsizetype k = 0; k < piece.size(); ++k) {
            if (piece[k] != '\\' || k + 1 == piece.size()) {
                d.value += piece[k];
                continue;
            }
            const QChar next = piece[++k];
            d.value += next == 'r' ? QChar('\r') : next == 'n' ? QChar('\n') : next;
        }
    }
    if (i < scripts.size())
        d.callback = scripts[i];
    return d;
}

}  // namespace delivered
