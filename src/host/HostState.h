#pragma once
// The process-wide state of the host: plain texts and handles set while the
// process runs and never saved. The main window owns the one instance; each
// command family gets only its own part. Texts are code-page.

#include "commands/WindowReports.h"
#include "commands/terminal/TerminalState.h"

#include <string>

struct HostState {
    static constexpr const char* kHostVersion = "20230605";

    std::string hostVersion = kHostVersion;
    std::string startAddress;
    bool debugMode = false;

    WindowReports window;
    TerminalState terminal;
};
