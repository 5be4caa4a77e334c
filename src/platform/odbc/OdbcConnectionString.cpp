/*
 * Parses a connection string into an ordered list of key/value attributes, lets callers look up,
 * replace and remove keys through sameKey, and writes the list back with braces where a value
 * would not survive as plain text. parse walks the text part by part and hands each value to
 * readValue, which leaves the position just past the ";" that ends the value.
 */
#include "platform/odbc/OdbcConnectionString.h"

#include <algorithm>

namespace {

std::string_view trimmed(std::string_view text)
{
    // Only spaces and tabs count as blanks.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads a value that starts at `pos` (blanks already skipped) up to the ";"
// that ends it; `pos` is left after that ";".
std::string readValue(std::string_view text, size_t& pos)
{
    const char open = pos < text.size() ? text[pos] : '\0';
    const char close = open == '{' ? '}' : open;
    // Quoted path: a doubled closing character adds one of it, so {a}}b} gives a}b; with no
    // closing character the value runs to the end of the text.
    if (open == '{' || open == '"' || open == '\'') {
        std::string value;
        size_t i = pos + 1;
        for (; i < text.size(); ++i) {
            if (text[i] == close) {
                if (i + 1 < text.size() && text[i + 1] == close) {  // doubled: the character itself
                    value += close;
                    ++i;
                    continue;
                }
                break;
            }
            value += text[i];
        }
        // Anything between the closing character and the next ";" is dropped, so {a;b}x;... gives
        // a;b.
        const size_t end = text.find(';', std::min(i, text.size()));
        pos = end == std::string_view::npos ? text.size() : end + 1;
        return value;
    }
    const size_t end = text.find(';', pos);
    const std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    // Unquoted values lose surrounding blanks; at the end of the text this gives an empty value.
    return std::string(trimmed(raw));
}

}  // namespace

bool OdbcConnectionString::sameKey(std::string_view a, std::string_view b)
{
    a = trimmed(a);
    b = trimmed(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // ASCII-only lowercasing (A and a are 32 apart); any other byte, UTF-8 ones
               // included, must match exactly.
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

OdbcConnectionString OdbcConnectionString::parse(std::string_view text)
{
    OdbcConnectionString result;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t equals = text.find('=', pos);
        const size_t semicolon = text.find(';', pos);
        // For "Driver=x;junk;DBQ=y" the ";" after junk comes before the next "=", so that part is
        // skipped.
        if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
            // A part without "=": nothing to keep.
            pos = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
            continue;
        }
        const std::string key(trimmed(text.substr(pos, equals - pos)));
        pos = equals + 1;
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        std::string value = readValue(text, pos);
        // A part with an empty key, such as "=v", is read past but not kept; duplicated keys are
        // all kept in order, and value() and set() see the first.
        if (!key.empty())
            result.attributes_.push_back({key, std::move(value)});
    }
    return result;
}

std::optional<std::string> OdbcConnectionString::value(std::string_view key) const
{
    for (const auto& attribute : attributes_)
        if (sameKey(attribute.key, key))
            return attribute.value;
    return std::nullopt;
}

void OdbcConnectionString::set(std::string_view key, std::string value)
{
    // Only the first matching attribute is replaced; later duplicates stay.
    for (auto& attribute : attributes_)
        if (sameKey(attribute.key, key)) {
            attribute.value = std::move(value);
            return;
        }
    // A new key is stored as given, without trimming.
    attributes_.push_back({std::string(key), std::move(value)});
}

void OdbcConnectionString::remove(std::string_view key)
{
    // Every attribute with a matching key is removed.
    attributes_.erase(
        std::remove_if(attributes_.begin(), attributes_.end(), [&](const Attribute& a) { return sameKey(a.key, key); }),
        attributes_.end());
}

std::string OdbcConnectionString::text() const
{
    std::string out;
    for (const auto& attribute : attributes_) {
        if (!out.empty())
            out += ';';
        out += attribute.key;
        out += '=';
        const bool braces = attribute.value.find_first_of(";{}") != std::string::npos ||
                            attribute.value != trimmed(attribute.value);
        if (!braces) {
            out += attribute.value;
            continue;
        }
        out += '{';
        // Inside braces only "}" is doubled: a}b becomes {a}}b}, which readValue reads back as
        // a}b.
        for (char c : attribute.value) {
            out += c;
            if (c == '}')
                out += '}';
        }
        out += '}';
    }
    return out;
}
