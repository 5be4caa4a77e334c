// Bytes from the scale, put into the page's callback: whatever a device sends,
// the quoted "[val]" (or `[val]`) stays one literal that holds the block's
// text (line breaks as "#13"/"#10"), and nothing of the block lands outside it.

#include "common/Codec.h"
#include "devices/ScaleCallback.h"
#include "doubles/ScriptLiteralReader.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string block(reinterpret_cast<const char*>(data), size);
    const QString expected = codec::ansiToUtf16(block)
                                 .replace(QLatin1Char('\r'), QLatin1String("#13"))
                                 .replace(QLatin1Char('\n'), QLatin1String("#10"));
    for (const QChar quote : {QChar('\''), QChar('"'), QChar('`')}) {
        const std::string script = scale_callback::script(codec::utf16ToAnsi(QStringLiteral("f(%1[val]%1)").arg(quote)),
                                                          block);
        const QString call = codec::ansiToUtf16(script);
        if (!call.startsWith("f(") || !call.endsWith(')') ||
            script_literal::valueOfQuoted(call.mid(2, call.size() - 3), quote) != expected)
            std::abort();
    }
    return 0;
}
