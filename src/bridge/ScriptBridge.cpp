#include "bridge/ScriptBridge.h"

#include "common/AnsiText.h"
#include "common/Codec.h"

void ScriptBridge::RunScript(const std::string& ansiCode)
{
    target_.execute(codec::ansiToUtf16(ansiCode));
}

void ScriptBridge::DeliverValue(const QString& callback, const QString& placeholder, const QString& value, const QString& variable)
{
    const std::string name = codec::utf16ToAnsi(variable.isEmpty() ? kDefaultVariable : variable);
    RunScript("var " + name + "=\"\";");
    std::string script;
    for (qsizetype start = 0; start < value.size(); start += kPieceLength) {
        const std::string piece = ansi::EscapeForScript(codec::utf16ToAnsi(value.mid(start, kPieceLength)));
        target_.processPendingEvents();
        script.clear();
        script.reserve(name.size() + piece.size() + 5);
        script.append(name).append("+=\"").append(piece).append("\";");
        RunScript(script);
    }
    RunScript(ansi::ReplaceAll(codec::utf16ToAnsi(callback), codec::utf16ToAnsi(placeholder), name));
}

void ScriptBridge::DeliverValue(const std::string& ansiCallback, const std::string& ansiValue, const std::string& ansiVariable)
{
    DeliverValue(codec::ansiToUtf16(ansiCallback), QStringLiteral("[val]"), codec::ansiToUtf16(ansiValue),
                 codec::ansiToUtf16(ansiVariable));
}
