#include "common/Codec.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace codec {
namespace {

constexpr const char* kCodePage = "CP936";

// One iconv conversion. Input that the target cannot hold, or that is not valid
// in the source, costs `unitSize` bytes of input and becomes one "?" (UTF-16
// surrogate pairs are skipped whole so one character gives one "?").
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv_open failed for ") + from + " -> " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    template <typename Skip>
    std::string run(const char* input, size_t length, const std::string& replacement, Skip skipLength)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.resize(length * 2 + 16);
        char* in = const_cast<char*>(input);
        size_t inLeft = length;
        size_t written = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + written;
            size_t outLeft = out.size() - written;
            size_t rc = iconv(handle_, &in, &inLeft, &outPtr, &outLeft);
            written = out.size() - outLeft;
            if (rc != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: an unmappable or broken character.
            size_t skip = std::min(inLeft, skipLength(in, inLeft));
            in += skip;
            inLeft -= skip;
            out.replace(written, replacement.size(), replacement);
            written += replacement.size();
            if (out.size() - written < 16)
                out.resize(out.size() * 2);
        }
        out.resize(written);
        return out;
    }

private:
    iconv_t handle_;
};

size_t utf16Skip(const char* p, size_t left)
{
    if (left >= 4) {
        auto unit = static_cast<unsigned>(static_cast<unsigned char>(p[0])) |
                    (static_cast<unsigned>(static_cast<unsigned char>(p[1])) << 8);
        auto next = static_cast<unsigned>(static_cast<unsigned char>(p[2])) |
                    (static_cast<unsigned>(static_cast<unsigned char>(p[3])) << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
            return 4;
    }
    return 2;
}

size_t utf8Skip(const char* p, size_t left)
{
    auto lead = static_cast<unsigned char>(p[0]);
    size_t len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Only skip a whole sequence when it is well formed; otherwise one byte.
    for (size_t i = 1; i < len; ++i)
        if (i >= left || (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return 1;
    return len;
}

// An unmappable pair costs both its bytes; a lead byte without a trail byte
// costs only itself, so the line break or quote after it survives.
size_t ansiSkip(const char* p, size_t left) { return characterLength(std::string_view(p, left)); }

bool isAscii(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

}  // namespace

std::string utf16ToAnsi(const QString& text)
{
    if (text.isEmpty())
        return {};
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1().toStdString();
    static thread_local Converter c(kCodePage, "UTF-16LE");
    return c.run(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2, "?", utf16Skip);
}

QString ansiToUtf16(std::string_view ansi)
{
    if (isAscii(ansi.data(), ansi.size()))
        return QString::fromLatin1(ansi.data(), qsizetype(ansi.size()));
    static thread_local Converter c("UTF-16LE", kCodePage);
    std::string utf16 = c.run(ansi.data(), ansi.size(), std::string("?\0", 2), ansiSkip);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.data()), qsizetype(utf16.size() / 2));
}

std::string utf8ToAnsi(std::string_view utf8)
{
    if (isAscii(utf8.data(), utf8.size()))
        return std::string(utf8);
    static thread_local Converter c(kCodePage, "UTF-8");
    return c.run(utf8.data(), utf8.size(), "?", utf8Skip);
}

std::string ansiToUtf8(std::string_view ansi)
{
    if (isAscii(ansi.data(), ansi.size()))
        return std::string(ansi);
    static thread_local Converter c("UTF-8", kCodePage);
    return c.run(ansi.data(), ansi.size(), "?", ansiSkip);
}

}  // namespace codec
