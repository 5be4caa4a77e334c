/*
 * Builds a table of escapes for the 32 control characters once, then answers each character from
 * it; backslash and double quote are added, and every other byte gets nullptr.
 */
#include "common/JsonEscape.h"

#include <array>
#include <cstdio>

namespace json_escape {

namespace {

using ControlEscapes = std::array<std::array<char, 7>, 0x20>;

ControlEscapes controlEscapes()
{
    ControlEscapes escapes{};
    for (unsigned code = 0; code < escapes.size(); ++code)
        std::snprintf(escapes[code].data(), escapes[code].size(), "\\u%04X", code);
    const auto shortForm = [&](char c, char letter) { escapes[static_cast<unsigned char>(c)] = {'\\', letter, '\0'}; };
    shortForm('\b', 'b');
    shortForm('\t', 't');
    shortForm('\n', 'n');
    shortForm('\f', 'f');
    shortForm('\r', 'r');
    return escapes;
}

}  // namespace

const char* of(char c)
{
    static const ControlEscapes escapes = controlEscapes();
    const auto code = static_cast<unsigned char>(c);
    if (code < escapes.size())
        return escapes[code].data();
    if (c == '\\')
        return "\\\\";
    if (c == '"')
        return "\\\"";
    return nullptr;
}

}  // namespace json_escape
