#pragma once
// A log file that never grows past its cap: when a line would take it over,
// the file becomes "<name>.1", an older "<name>.1" becomes "<name>.2" and so
// on, and the oldest beyond the number kept is dropped. Plain POSIX calls, so
// writing a line can never log anything itself.

#include <string>

class RotatingLogFile {
public:
    RotatingLogFile(std::string path, long capBytes, int keptFiles);
    ~RotatingLogFile();
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // False, with the reason in `problem`, when the file cannot be opened for appending.
    bool open(std::string& problem);
    // False when the line could not be written whole.
    bool write(const std::string& line);

    const std::string& path() const { return path_; }

    // Writes all of `text` to `fd` unless it fails; false then.
    static bool writeWhole(int fd, const std::string& text);

private:
    void rotate();
    std::string numbered(int number) const;

    std::string path_;
    long capBytes_;
    int keptFiles_;
    int fd_ = -1;
    long size_ = 0;
};
