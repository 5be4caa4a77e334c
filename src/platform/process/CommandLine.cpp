#include "platform/process/CommandLine.h"

namespace command_line {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Two double quotes inside a group: one literal quote, and the group goes on.
bool isQuotedQuote(std::string_view line, size_t i, bool grouped)
{
    return grouped && line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"';
}

}  // namespace

std::vector<std::string> Split(std::string_view commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    bool started = false;  // an argument is open, even an empty one ("")
    bool grouped = false;
    for (size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (isQuotedQuote(commandLine, i, grouped)) {
            current += '"';
            ++i;
        } else if (c == '"') {
            grouped = !grouped;
            started = true;
        } else if (isBlank(c) && !grouped) {
            if (started)
                arguments.push_back(std::move(current));
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started)
        arguments.push_back(std::move(current));
    return arguments;
}

}  // namespace command_line
