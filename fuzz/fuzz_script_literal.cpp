// Code-page bytes as files and programs hand them to the host: decoding must
// agree between UTF-16 and UTF-8; the escaped text, put between double quotes
// in a script, must decode to one well-formed literal that holds the same text
// as the bytes themselves; outside text escaped for a page's template must do
// so between double quotes, single quotes and backticks alike; and its form
// for raw literals must hold no character that could end one.

#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/ScriptEscape.h"
#include "doubles/ScriptLiteralReader.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void mustHold(const std::string& ansiScript, char quote, const QString& text)
{
    if (script_literal::valueOfQuoted(codec::ansiToUtf16(ansiScript), QChar(quote)) != text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string ansi(reinterpret_cast<const char*>(data), size);
    const QString text = codec::ansiToUtf16(ansi);
    if (codec::ansiToUtf8(ansi) != text.toStdString())
        std::abort();
    mustHold("\"" + ansi::EscapeForScript(ansi) + "\"", '"', text);
    const std::string forAnyLiteral = script_escape::ansiForAnyLiteral(ansi);
    for (const char quote : {'"', '\'', '`'})
        mustHold(quote + forAnyLiteral + quote, quote, text);
    const QString replaced = codec::ansiToUtf16(script_escape::ansiWithoutQuoteCharacters(ansi));
    if (replaced.size() != text.size())
        std::abort();
    for (const QChar c : replaced)
        if (QStringLiteral("\"'`\\$\r\n").contains(c))
            std::abort();
    return 0;
}
