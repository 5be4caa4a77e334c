#pragma once
// A sectioned key=value settings file in the code page, read and written the
// way the till's pages expect: names compared without case, blanks and one
// pair of quotes around a value dropped, values cut at 2047 bytes, nothing
// cached (every call goes to the file). A file that cannot be read reads as
// missing; an entry never spans lines.

#include <stdexcept>
#include <string>

// Thrown when a write is refused; what() is "写 <path> 失败" in the code page.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsFile {
public:
    static constexpr size_t kMaxValueLength = 2047;

    // `ansiPath` is the file's path in the code page.
    explicit SettingsFile(std::string ansiPath);

    const std::string& path() const { return ansiPath_; }

    std::string readText(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    int readInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool readBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // Creates the file, section and key as needed, and leaves every other line as
    // it was. Throws SettingsWriteError for a section, key or value with a line
    // break, a file that is there but cannot be read, and a file that cannot be
    // replaced whole (the folder must take a new file).
    void writeText(const std::string& section, const std::string& key, const std::string& value);

    // The text rule behind ReadInteger, on its own.
    static bool parseInteger(const std::string& text, int& value);

private:
    std::string ansiPath_;
};
