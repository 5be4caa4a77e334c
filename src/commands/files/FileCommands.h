#pragma once
// "读取文件" and "写入文件": whole files, read and written as the bytes the page
// holds (code-page text, never converted). A written file is always a new one.
// Paths are absolute or relative to the host's current folder.

#include "bridge/ConsoleMessage.h"
#include "commands/CommandFamily.h"

#include <string>

class ScriptBridge;

class FileCommands : public CommandFamily {
public:
    explicit FileCommands(ScriptBridge& bridge) : bridge_(bridge) {}

    void registerConsoleCommands(ConsoleChannel& console) override;

    // Both always answer; a file that cannot be read or created ends the
    // message without an answer.
    void readFile(const ConsoleMessage& message);   // "读取文件"
    void writeFile(const ConsoleMessage& message);  // "写入文件"

    // The file's bytes, or "file does not exist" (a folder is no file). Only
    // regular files are read: a pipe, a device or a socket cannot be read.
    static std::string readWholeFile(const std::string& ansiPath);
    // "success" after creating the file with exactly these bytes, or "file
    // already exists" without touching it.
    static std::string writeNewTextFile(const std::string& ansiPath, const std::string& bytes);

private:
    ScriptBridge& bridge_;
};
