#pragma once
// Where the host's log lines go. Under systemd (JOURNAL_STREAM or
// INVOCATION_ID in the environment) every line goes to standard error with
// the kernel-style "<N>" priority prefix journald reads, so the journal keeps
// each line's priority; otherwise to a size-capped rotating file. A file that
// cannot be written (a read-only folder, a full disk) never stops the host: the
// lines go to standard error instead.

#include <QString>
#include <QtGlobal>
#include <memory>
#include <mutex>
#include <string>

class RotatingLogFile;

class LogSink {
public:
    struct Options {
        std::string filePath;         // the rotating file, used when not under systemd
        long capBytes = 1024 * 1024;  // a file is rotated before it grows past this
        int keptFiles = 3;            // the file and its older copies together
        bool journal = false;         // standard error in journald's form
    };

    // True when systemd started the process and its journal takes standard error.
    static bool underSystemd();

    explicit LogSink(const Options& options);
    ~LogSink();

    void write(QtMsgType type, const char* category, const QString& message);

    // Where lines go, for the start line: "the journal", the file's path or "standard error".
    QString destination() const;

    // Routes every Qt message (the till's categories and Qt's own) to `sink`;
    // nullptr restores Qt's own handler. The sink must outlive its installation.
    static void install(LogSink* sink);

private:
    void writeToStandardError(QtMsgType type, const std::string& text);
    void fallBack(const std::string& reason);

    mutable std::mutex lock_;
    std::unique_ptr<RotatingLogFile> file_;
    bool journal_;
    std::string fileProblem_;
};
