// Bytes from the scale, put into the page's callback: whatever a device sends,
// the quoted "[val]" stays one literal that holds the block's text (line breaks
// as "#13"/"#10"), and nothing of the block lands outside it.

#include "common/Codec.h"
#include "devices/ScaleCallback.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The value of the literal quoted by `quote` that stands between `prefix` and
// `suffix` in `script`; aborts when the block ended it early or broke out.
QString literalValue(const QString& script, const QString& prefix, const QString& suffix, QChar quote)
{
    if (!script.startsWith(prefix) || !script.endsWith(suffix) || script.size() < prefix.size() + suffix.size())
        std::abort();
    const QString body = script.mid(prefix.size(), script.size() - prefix.size() - suffix.size());
    QString value;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == quote || (body[i] == '\\' && i + 1 == body.size()))
            std::abort();
        value += body[i] == '\\' ? body[++i] : body[i];
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string block(reinterpret_cast<const char*>(data), size);
    const QString expected =
        codec::ansiToUtf16(block).replace(QLatin1Char('\r'), QLatin1String("#13")).replace(QLatin1Char('\n'), QLatin1String("#10"));
    for (const QChar quote : {QChar('\''), QChar('"')}) {
        const QString prefix = QStringLiteral("f(") + quote;
        const QString suffix = QString(quote) + QStringLiteral(")");
        const std::string script = scale_callback::script(codec::utf16ToAnsi(prefix + "[val]" + suffix), block);
        if (literalValue(codec::ansiToUtf16(script), prefix, suffix, quote) != expected)
            std::abort();
    }
    return 0;
}
