/*
 * Turns a request's method, target, content type and body into code-page name=value lines. GET
 * joins the decoded query segments with CR LF, checks and converts that as one text, then
 * re-splits it with every '&' as a break. POST decodes and converts the query and then a form body
 * one segment at a time.
 */
#include "bridge/RequestParams.h"

#include "common/AnsiText.h"
#include "common/Codec.h"

namespace {

// -1 marks a non-hex character, so decodeFormComponent keeps a malformed escape as written.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or
// code points above U+10FFFF.
bool isValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        unsigned min = 0, codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            // The lead byte fixes the sequence length and the smallest code point that length may
            // carry: C0 80 decodes to 0, below 0x80, and is refused as overlong.
            length = 2, min = 0x80, codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, min = 0x800, codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, codePoint = lead & 0x07;
        } else {
            // Continuation bytes used as leads (80..BF) and F8..FF land here.
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Segments between "&", each decoded; empty segments carry no parameter.
std::vector<std::string> decodedSegments(std::string_view encoded)
{
    std::vector<std::string> segments;
    size_t start = 0;
    while (start <= encoded.size()) {
        size_t end = encoded.find('&', start);
        if (end == std::string_view::npos)
            end = encoded.size();
        // Empty pieces add nothing, so "a&&b" and "&a&b" both give two segments.
        if (end > start)
            segments.push_back(decodeFormComponent(encoded.substr(start, end - start)));
        start = end + 1;
    }
    return segments;
}

// Splits at CR LF, a lone CR or a lone LF, as a list of lines takes a text.
std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one break: "a\r\nb" gives "a","b", while "a\n\nb" gives "a","","b". A
        // final break adds no empty line.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

RequestParams fromQueryText(std::string_view query)
{
    std::string joined;
    for (const auto& segment : decodedSegments(query)) {
        if (!joined.empty())
            joined += "\r\n";
        joined += segment;
    }
    // One bad segment empties the whole result, so usable() is false.
    if (!isValidUtf8(joined))
        return {};
    std::string ansiText = codec::utf8ToAnsi(joined);
    // An '&' that came from %26 now cuts a line. "a=x%26b=y" decodes to "a=x&b=y" and ends up as
    // the lines "a=x" and "b=y".
    for (char& c : ansiText)
        if (c == '&')
            c = '\n';
    return {splitLines(ansiText)};
}

void appendEachLine(std::string_view encoded, RequestParams& params)
{
    for (const auto& segment : decodedSegments(encoded))
        params.lines.push_back(isValidUtf8(segment) ? codec::utf8ToAnsi(segment) : std::string());
}

}  // namespace

std::string_view queryOf(std::string_view target)
{
    // Only the first '?' splits; any later one stays in the query.
    const size_t mark = target.find('?');
    return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

bool isFormBody(std::string_view contentType)
{
    // Parameters after ';' such as a charset are ignored. When there is no ';', npos makes substr
    // take the whole text.
    const size_t end = contentType.find(';');
    return ansi::equalsIgnoreCase(ansi::trimBlanks(contentType.substr(0, end)), "application/x-www-form-urlencoded");
}

std::string decodeFormComponent(std::string_view encoded)
{
    std::string decoded;
    decoded.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 &&
                   hexValue(encoded[i + 2]) >= 0) {
            // "%41" gives 'A', and "%00" puts a NUL byte into the string.
            decoded += char(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

std::string RequestParams::value(std::string_view name) const
{
    for (const auto& line : lines) {
        const size_t equals = line.find('=');
        // Names are matched without case up to the first '=', and the value may itself hold '='. A
        // line with no '=' is skipped. The first match wins, so later duplicates are ignored.
        if (equals != std::string::npos && ansi::equalsIgnoreCase(std::string_view(line).substr(0, equals), name))
            return line.substr(equals + 1);
    }
    return {};
}

RequestParams ParseRequestParams(std::string_view method, std::string_view target, std::string_view contentType,
                                 std::string_view body)
{
    // The method is compared with case, so "get" or any method other than GET and POST gives no
    // lines.
    if (method == "GET")
        return fromQueryText(queryOf(target));
    RequestParams params;
    if (method == "POST") {
        // The query lines come before the body's, so value() prefers a name given in the query.
        appendEachLine(queryOf(target), params);
        if (isFormBody(contentType))
            appendEachLine(body, params);
    }
    return params;
}
