#include "settings/SettingsLines.h"

#include "common/AnsiText.h"

#include <string_view>

namespace {

// "[name]" with blanks allowed around the name; returns the name.
std::optional<std::string_view> sectionName(std::string_view line)
{
    std::string_view t = ansi::trimBlanks(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return ansi::trimBlanks(t.substr(1, close - 1));
}

std::optional<std::string_view> keyName(std::string_view line)
{
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return ansi::trimBlanks(line.substr(0, eq));
}

// Only the last line can lack a line feed: nothing, or a lone CR.
bool endsLine(const std::string& ending) { return !ending.empty() && ending.back() == '\n'; }

}  // namespace

// Lines end at LF; a CR right before it belongs to the ending, not the text.
// No trail byte of a double-byte character is CR or LF, so bytes can be searched.
SettingsLines::SettingsLines(const std::string& content)
{
    size_t start = 0;
    while (start < content.size()) {
        const size_t lineFeed = content.find('\n', start);
        const size_t next = lineFeed == std::string::npos ? content.size() : lineFeed + 1;
        size_t textEnd = lineFeed == std::string::npos ? content.size() : lineFeed;
        if (textEnd > start && content[textEnd - 1] == '\r')
            --textEnd;
        lines_.push_back({content.substr(start, textEnd - start), content.substr(textEnd, next - textEnd)});
        start = next;
    }
}

std::optional<std::string> SettingsLines::rawValue(const std::string& section, const std::string& key) const
{
    auto range = findSection(section);
    if (!range)
        return std::nullopt;
    auto index = findKey(*range, key);
    if (!index)
        return std::nullopt;
    const std::string& line = lines_[*index].text;
    return line.substr(line.find('=') + 1);
}

void SettingsLines::setEntry(const std::string& section, const std::string& key, const std::string& value)
{
    std::string entry = key + "=" + value;
    auto range = findSection(section);
    if (!range) {
        if (!lines_.empty() && !lines_.back().text.empty())
            insertLine(lines_.size(), "");
        insertLine(lines_.size(), "[" + section + "]");
        insertLine(lines_.size(), std::move(entry));
    } else if (auto index = findKey(*range, key)) {
        lines_[*index].text = std::move(entry);
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        size_t insertAt = range->second;
        while (insertAt > range->first && ansi::trimBlanks(lines_[insertAt - 1].text).empty())
            --insertAt;
        insertLine(insertAt, std::move(entry));
    }
}

std::string SettingsLines::content() const
{
    std::string out;
    for (const auto& line : lines_)
        out += line.text + line.ending;
    return out;
}

// Index range [first line after header, end) of the first section of that name.
std::optional<std::pair<size_t, size_t>> SettingsLines::findSection(const std::string& section) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = sectionName(lines_[i].text);
        if (!name || !ansi::equalsIgnoreCase(*name, section))
            continue;
        size_t end = i + 1;
        while (end < lines_.size() && !sectionName(lines_[end].text))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<size_t> SettingsLines::findKey(std::pair<size_t, size_t> range, const std::string& key) const
{
    for (size_t i = range.first; i < range.second; ++i) {
        auto name = keyName(lines_[i].text);
        if (name && ansi::equalsIgnoreCase(*name, key))
            return i;
    }
    return std::nullopt;
}

// A last line that had no line feed gets one when a line follows it.
void SettingsLines::insertLine(size_t index, std::string text)
{
    const std::string ending = newLineEnding();
    if (index > 0 && !endsLine(lines_[index - 1].ending))
        lines_[index - 1].ending = ending;
    lines_.insert(lines_.begin() + static_cast<long>(index), Line{std::move(text), ending});
}

std::string SettingsLines::newLineEnding() const
{
    for (const auto& line : lines_)
        if (endsLine(line.ending))
            return line.ending;
    return "\r\n";
}
