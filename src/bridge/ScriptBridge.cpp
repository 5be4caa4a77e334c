#include "bridge/ScriptBridge.h"

#include "common/AnsiText.h"
#include "common/Codec.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// Words a script cannot declare as a variable.
bool isReservedWord(std::string_view name)
{
    static const std::string_view words[] = {
        "await",     "break",  "case",     "catch",  "class",      "const",   "continue",  "debugger",
        "default",   "delete", "do",       "else",   "enum",       "export",  "extends",   "false",
        "finally",   "for",    "function", "if",     "implements", "import",  "in",        "instanceof",
        "interface", "let",    "new",      "null",   "package",    "private", "protected", "public",
        "return",    "static", "super",    "switch", "this",       "throw",   "true",      "try",
        "typeof",    "var",    "void",     "while",  "with",       "yield"};
    return std::find(std::begin(words), std::end(words), name) != std::end(words);
}

// A name "var" takes in any page: the declaration with it always compiles.
bool isPlainVariableName(std::string_view name)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; };
    if (name.empty() || !letter(name.front()))
        return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return !isReservedWord(name);
}

}  // namespace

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
    for (;;) {
        const std::string piece = ansi::EscapeForScript(codec::utf16ToAnsi(value.mid(start, kPieceLength)));
        script.clear();
        script.reserve(name.size() + piece.size() + 9);
        if (start == 0) {
            script.append("var ").append(name).append("=\"").append(piece).append("\";");
        } else {
            target_.processPendingEvents();
            script.append(name).append("+=\"").append(piece).append("\";");
        }
        start += kPieceLength;
        if (start >= value.size())
            break;
        runScript(script);
    }
    const std::string call = ansi::ReplaceAll(codec::utf16ToAnsi(callback), codec::utf16ToAnsi(placeholder), name);
    // The last piece and the callback go to the page together, one message
    // less per answer, unless the page named a variable no declaration can
    // take: its callback then still runs after the failed declaration, as ever.
    if (isPlainVariableName(name)) {
        target_.executeTogether(codec::ansiToUtf16(script), codec::ansiToUtf16(call));
    } else {
        runScript(script);
        runScript(call);
    }
}

void ScriptBridge::deliverValue(const std::string& ansiCallback, const std::string& ansiValue,
                                const std::string& ansiVariable)
{
    deliverValue(codec::ansiToUtf16(ansiCallback), QStringLiteral("[val]"), codec::ansiToUtf16(ansiValue),
                 codec::ansiToUtf16(ansiVariable));
}
