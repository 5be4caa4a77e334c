// Code-page bytes as files and programs hand them to the host: decoding must
// agree between UTF-16 and UTF-8, and the escaped text, put between double
// quotes in a script, must decode to one well-formed literal that holds the
// same text as the bytes themselves.

#include "common/AnsiText.h"
#include "common/Codec.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The value of the double-quoted literal that `script` must be in full, with
// the escapes EscapeForScript writes; aborts when a quote ends it early.
QString literalValue(const QString& script)
{
    if (script.size() < 2 || script.front() != '"' || script.back() != '"')
        std::abort();
    QString value;
    for (qsizetype i = 1; i + 1 < script.size(); ++i) {
        const QChar c = script[i];
        if (c == '"' || (c == '\\' && i + 2 >= script.size()))
            std::abort();
        if (c != '\\') {
            value += c;
            continue;
        }
        const QChar next = script[++i];
        value += next == 'r' ? QChar('\r') : next == 'n' ? QChar('\n') : next;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string ansi(reinterpret_cast<const char*>(data), size);
    const QString text = codec::ansiToUtf16(ansi);
    if (codec::ansiToUtf8(ansi) != text.toStdString())
        std::abort();
    const std::string escaped = ansi::EscapeForScript(ansi);
    if (literalValue(codec::ansiToUtf16("\"" + escaped + "\"")) != text)
        std::abort();
    return 0;
}
