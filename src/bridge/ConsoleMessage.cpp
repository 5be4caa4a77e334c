/*
 * Pulls single values out of console messages made of key=value lines ended by CR LF, and judges
 * by a message's first characters whether it is a command or a start request.
 */
#include "bridge/ConsoleMessage.h"

std::string ReadKeyValue(std::string_view text, std::string_view key)
{
    std::string needle(key);
    needle += '=';
    size_t at = text.find(needle);
    if (at == std::string_view::npos)
        return {};
    size_t valueStart = at + needle.size();
    size_t lineEnd = text.find("\r\n", at);
    if (lineEnd == std::string_view::npos)
        return {};
    if (lineEnd < valueStart)  // the key itself contains CR LF
        return {};
    // For "cmd=pay\r\nvariable=x\r\n" and key "variable": at is 9, valueStart 18, lineEnd 19, so
    // the value is "x".
    return std::string(text.substr(valueStart, lineEnd - valueStart));
}

namespace {

bool beginsWith(const std::string& text, std::string_view start)
{
    return std::string_view(text).substr(0, start.size()) == start;
}

}  // namespace

std::string ConsoleMessage::command() const { return beginsWith(text, "cmd=") ? value("cmd") : std::string(); }

bool ConsoleMessage::isStartRequest() const { return beginsWith(text, "pos_run://"); }
