#include "settings/SettingsFile.h"

#include "common/AnsiText.h"
#include "common/Codec.h"
#include "settings/SettingsLines.h"
#include "settings/SettingsStorage.h"

#include <string_view>

namespace {

QString localPath(const std::string& ansiPath) { return codec::ansiToUtf16(ansiPath); }

std::string cleanValue(std::string_view raw)
{
    std::string_view v = ansi::trimBlanks(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > SettingsFile::kMaxValueLength) {
        // Cut on a character boundary so no half of a double-byte character is left over.
        size_t cut = 0;
        while (cut + ansi::charLength(v, cut) <= SettingsFile::kMaxValueLength)
            cut += ansi::charLength(v, cut);
        v = v.substr(0, cut);
    }
    return std::string(v);
}

// Refused rather than cleaned: a line break would end the entry early and start
// another (a key of the page's choosing), and a changed value stored silently
// would be read back as something the page never wrote.
bool spansLines(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

SettingsFile::SettingsFile(std::string ansiPath) : ansiPath_(std::move(ansiPath)) {}

std::string SettingsFile::readText(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const
{
    const auto file = settings_storage::read(localPath(ansiPath_));
    if (file.state != settings_storage::FileBytes::State::Read)
        return defaultValue;
    const auto raw = SettingsLines(file.bytes).rawValue(section, key);
    return raw ? cleanValue(*raw) : defaultValue;
}

bool SettingsFile::parseInteger(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        unsigned long long v = 0;
        for (size_t i = 2; i < text.size(); ++i) {
            char c = text[i];
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0)
                return false;
            v = v * 16 + unsigned(digit);
            if (v > 0xFFFFFFFFull)
                return false;
        }
        value = static_cast<int>(static_cast<unsigned int>(v));  // hexadecimal may fill the sign bit
        return true;
    }
    return ansi::parseDecimal(text, value);
}

int SettingsFile::readInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    int value = 0;
    return parseInteger(readText(section, key, ""), value) ? value : defaultValue;
}

bool SettingsFile::readBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// A file that is there but cannot be read fails the write: taking it for empty
// would replace every key it holds with the one written.
void SettingsFile::writeText(const std::string& section, const std::string& key, const std::string& value)
{
    const QString path = localPath(ansiPath_);
    const SettingsWriteError failure(codec::utf16ToAnsi(QStringLiteral("写 %1 失败").arg(path)));
    if (spansLines(section) || spansLines(key) || spansLines(value))
        throw failure;
    const auto file = settings_storage::read(path);
    if (file.state == settings_storage::FileBytes::State::Unreadable)
        throw failure;
    SettingsLines lines(file.bytes);
    lines.setEntry(section, key, value);
    if (!settings_storage::replace(path, lines.content()))
        throw failure;
}
