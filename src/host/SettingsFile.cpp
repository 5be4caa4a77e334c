/*
 * Reads and writes an INI-style file whose path and text are in the ANSI code page. Nothing is
 * cached: each call reads the whole file again and splits it into lines. It then finds the first
 * section with a matching name and the first matching key in it, ignoring case. WriteText changes
 * the line list in memory and saves the whole file again with CRLF line ends through QSaveFile.
 * ReadInteger and ReadBool are built on ReadText.
 */
#include "host/SettingsFile.h"

#include "common/AnsiText.h"
#include "common/Codec.h"

#include <QFile>
#include <QSaveFile>
#include <climits>
#include <optional>
#include <vector>

namespace {


// Both LF and CRLF ends are accepted, and a final newline adds no empty line: "a\r\nb\n" gives
// ["a","b"], and empty content gives no lines.
std::vector<std::string> splitLines(const std::string& content)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t nl = content.find('\n', start);
        size_t end = nl == std::string::npos ? content.size() : nl;
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

QString localPath(const std::string& ansiPath) { return codec::ansiToUtf16(ansiPath); }

// Returns nullopt when the file cannot be opened. ReadText then returns the default, and WriteText
// starts from an empty file.
std::optional<std::string> readFile(const std::string& ansiPath)
{
    QFile file(localPath(ansiPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    return bytes.toStdString();
}

// "[name]" with blanks allowed around the name; returns the name.
std::optional<std::string_view> sectionName(std::string_view line)
{
    // "[ Main ] ;x" gives "Main", and any text after ']' is ignored. "[]" gives an empty name.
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
    // Only the first '=' splits the line, so a value may itself contain '='. Lines with no '=' are
    // never keys.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return ansi::trimBlanks(line.substr(0, eq));
}

std::string cleanValue(std::string_view raw)
{
    std::string_view v = ansi::trimBlanks(raw);
    // Quotes are removed only when both ends match: 'abc' becomes abc, but "abc' stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > SettingsFile::kMaxValueLength) {
        // Cut on a character boundary so no half of a double-byte character is left over.
        size_t cut = 0;
        // The cut moves forward by whole characters as ansi::charLength measures them. A
        // double-byte character that would cross the limit is dropped, so the result can be one
        // byte shorter than kMaxValueLength.
        while (cut + ansi::charLength(v, cut) <= SettingsFile::kMaxValueLength)
            cut += ansi::charLength(v, cut);
        v = v.substr(0, cut);
    }
    return std::string(v);
}

// Index range [first line after header, end) of the first section of that name.
std::optional<std::pair<size_t, size_t>> findSection(const std::vector<std::string>& lines, const std::string& section)
{
    // Only the first section with the name counts, for reads and writes alike. Later sections with
    // the same name are never seen.
    for (size_t i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        if (!name || !ansi::equalsIgnoreCase(*name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end]))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<size_t> findKey(const std::vector<std::string>& lines, std::pair<size_t, size_t> range, const std::string& key)
{
    for (size_t i = range.first; i < range.second; ++i) {
        auto name = keyName(lines[i]);
        if (name && ansi::equalsIgnoreCase(*name, key))
            return i;
    }
    return std::nullopt;
}

}  // namespace

SettingsFile::SettingsFile(std::string ansiPath) : ansiPath_(std::move(ansiPath)) {}

// A key that is present but has an empty value returns "", not the default.
std::string SettingsFile::ReadText(const std::string& section, const std::string& key, const std::string& defaultValue) const
{
    auto content = readFile(ansiPath_);
    if (!content)
        return defaultValue;
    auto lines = splitLines(*content);
    auto range = findSection(lines, section);
    if (!range)
        return defaultValue;
    auto index = findKey(lines, *range, key);
    if (!index)
        return defaultValue;
    const std::string& line = lines[*index];
    return cleanValue(std::string_view(line).substr(line.find('=') + 1));
}

bool SettingsFile::parseInteger(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    // "0x" alone has size 2, so it goes to the decimal parser.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        unsigned long long v = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            char c = text[i];
            int digit = (c >= '0' && c <= '9') ? c - '0'
                      : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (digit < 0)
                return false;
            v = v * 16 + unsigned(digit);
            // The check runs after each digit, so v stays far below the 64-bit limit. "0xFFFFFFFF"
            // gives -1, and a value needing nine digits returns false.
            if (v > 0xFFFFFFFFull)
                return false;
        }
        value = static_cast<int>(static_cast<unsigned int>(v));  // hexadecimal may fill the sign bit
        return true;
    }
    return ansi::parseDecimal(text, value);
}

int SettingsFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    int value = 0;
    // A missing key gives "", which fails to parse, so the default is returned. Text that is not a
    // number also gives the default.
    return parseInteger(ReadText(section, key, ""), value) ? value : defaultValue;
}

bool SettingsFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // Any nonzero integer is true. Text such as "yes" does not parse, so it falls back to the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void SettingsFile::WriteText(const std::string& section, const std::string& key, const std::string& value)
{
    auto content = readFile(ansiPath_);
    std::vector<std::string> lines = content ? splitLines(*content) : std::vector<std::string>{};
    const std::string entry = key + "=" + value;
    auto range = findSection(lines, section);
    if (!range) {
        // Adds a blank line before the new section unless the file is empty or already ends with a
        // blank line.
        if (!lines.empty() && !lines.back().empty())
            lines.emplace_back();
        lines.push_back("[" + section + "]");
        lines.push_back(entry);
    } else if (auto index = findKey(lines, *range, key)) {
        // The whole line is replaced, using the caller's spelling of the key.
        lines[*index] = entry;
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        size_t insertAt = range->second;
        // For section lines ["a=1","",""], the new entry goes right after "a=1".
        while (insertAt > range->first && ansi::trimBlanks(lines[insertAt - 1]).empty())
            --insertAt;
        lines.insert(lines.begin() + static_cast<long>(insertAt), entry);
    }
    std::string out;
    // Every line, the last one included, ends in CRLF, so a file that used LF only is saved with
    // CRLF.
    for (const auto& line : lines)
        out += line + "\r\n";

    QSaveFile file(localPath(ansiPath_));
    file.setDirectWriteFallback(true);
    // A failed open, a short write or a failed commit all throw SettingsWriteError.
    if (!file.open(QIODevice::WriteOnly) || file.write(out.data(), qint64(out.size())) != qint64(out.size()) || !file.commit())
        throw SettingsWriteError(codec::utf16ToAnsi(QStringLiteral("写 %1 失败").arg(localPath(ansiPath_))));
}
