#include "devices/ScaleCallback.h"

#include "common/AnsiText.h"
#include "common/Codec.h"

namespace scale_callback {

std::string escapeQuotes(std::string_view ansiBlock)
{
    std::string out;
    out.reserve(ansiBlock.size() + ansiBlock.size() / 8);
    for (size_t pos = 0; pos < ansiBlock.size();) {
        const size_t length = ansi::charLength(ansiBlock, pos);
        const char c = ansiBlock[pos];
        if (length == 2)
            out.append(ansiBlock, pos, 2);
        else if (codec::isLeadByte(static_cast<unsigned char>(c)))
            out += '?';  // as decoding would show it; it cannot pair with the script after it
        else if (c == '\\' || c == '"' || c == '\'')
            out.append({'\\', c});
        else
            out += c;
        pos += length;
    }
    return out;
}

std::string script(std::string_view ansiTemplate, std::string_view ansiBlock)
{
    const std::string filled = ansi::ReplaceAll(ansiTemplate, "[val]", escapeQuotes(ansiBlock));
    return ansi::ReplaceAll(ansi::ReplaceAll(filled, "\r", "#13"), "\n", "#10");
}

}  // namespace scale_callback
