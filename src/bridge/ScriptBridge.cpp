#include "bridge/ScriptBridge.h"

#include "common/AnsiText.h"
#include "common/Codec.h"

void ScriptBridge::runScript(const std::string& ansiCode) { target_.execute(codec::ansiToUtf16(ansiCode)); }

void ScriptBridge::deliverValue(const QString& callback, const QString& placeholder, const QString& value,
                                const QString& variable)
{
    const std::string name = codec::utf16ToAnsi(variable.isEmpty() ? kDefaultVariable : variable);
    // The declaration carries the first piece, so a value that fits one piece
    // costs one script besides the callback; waiting events run only between
    // pieces, never before the first.
    std::string script;
    qsizetype start = 0;
    do {
        const std::string piece = ansi::EscapeForScript(codec::utf16ToAnsi(value.mid(start, kPieceLength)));
        script.clear();
        script.reserve(name.size() + piece.size() + 9);
        if (start == 0) {
            script.append("var ").append(name).append("=\"").append(piece).append("\";");
        } else {
            target_.processPendingEvents();
            script.append(name).append("+=\"").append(piece).append("\";");
        }
        runScript(script);
        start += kPieceLength;
    } while (start < value.size());
    runScript(ansi::ReplaceAll(codec::utf16ToAnsi(callback), codec::utf16ToAnsi(placeholder), name));
}

void ScriptBridge::deliverValue(const std::string& ansiCallback, const std::string& ansiValue,
                                const std::string& ansiVariable)
{
    deliverValue(codec::ansiToUtf16(ansiCallback), QStringLiteral("[val]"), codec::ansiToUtf16(ansiValue),
                 codec::ansiToUtf16(ansiVariable));
}
