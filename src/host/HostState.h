#pragma once
// The process-wide state of the host: plain texts and handles set while the
// process runs and never saved. The main window owns the one instance and
// hands it to the subsystems that read or write an item. Texts are code-page.

#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>

struct HostState {
    static constexpr const char* kHostVersion = "20230605";

    std::string HostVersion = kHostVersion;
    std::string StartAddress;
    bool DebugMode = false;

    // Main window: close and resize reports.
    std::string CloseAction;
    std::string CloseEvent;
    std::string ResizeEvent;

    // Window messages and the embedded application.
    uint32_t RegisteredMessageId = 0;
    std::string WndProcTemplate;
    unsigned long EmbeddedWindow = 0;
    pid_t EmbeddedProcessId = 0;

    // Terminal commands: page scripts bound to hotkeys (by hotkey name, e.g. "K_F1"),
    // to Enter and to text changes of the input panel, and the scale's callback.
    std::map<std::string, std::string> HotkeyScripts;
    std::string PanelEnterScript;
    std::string PanelChangeScript;
    std::string ScaleReadTemplate;

    // Downloads.
    std::string DownloadProgressFunction;
};
