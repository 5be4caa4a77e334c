#pragma once
// The text of a settings file as lines, each kept with the line ending it had,
// so a change to one entry leaves every other line byte for byte as it was.

#include <optional>
#include <string>
#include <utility>
#include <vector>

class SettingsLines {
public:
    explicit SettingsLines(const std::string& content);

    // The raw text after the '=' of the first matching key, or nothing.
    std::optional<std::string> rawValue(const std::string& section, const std::string& key) const;

    // Replaces the key's line, or adds the key (and the section) where it belongs.
    void setEntry(const std::string& section, const std::string& key, const std::string& value);

    std::string content() const;

private:
    struct Line {
        std::string text;
        std::string ending;  // "\r\n" or "\n"; the last line may have none or a lone "\r"
    };

    std::optional<std::pair<size_t, size_t>> findSection(const std::string& section) const;
    std::optional<size_t> findKey(std::pair<size_t, size_t> range, const std::string& key) const;
    void insertLine(size_t index, std::string text);
    // The ending new lines get: the one the file's first ended line has.
    std::string newLineEnding() const;

    std::vector<Line> lines_;
};
