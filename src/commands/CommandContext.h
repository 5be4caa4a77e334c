#pragma once
// What a command family may use: the bridge to answer the page, the host's
// boxes, settings files and folders, its own part of the process-wide state,
// and the main window through the narrow interfaces the commands need.

#include <functional>
#include <string>

class Dialogs;
class MainWindowControl;
class BrowserDownloads;
class NativeWindows;
class ScriptBridge;
class SettingsFile;
class TerminalWindow;
struct TerminalState;
struct WindowReports;

struct CommandContext {
    ScriptBridge& bridge;
    Dialogs& dialogs;
    SettingsFile& mainSettings;
    SettingsFile& tempSettings;
    std::string programFolder;      // code page, trailing separator
    std::string registryStorePath;  // the machine-wide registry file
    WindowReports& windowReports;
    NativeWindows& nativeWindows;
    TerminalState& terminalState;
    MainWindowControl& window;
    TerminalWindow& terminalWindow;
    BrowserDownloads& browserDownloads;     // the downloads the browser starts for the page
    std::function<void()> quitApplication;  // ends the event loop without the close sequence
};
