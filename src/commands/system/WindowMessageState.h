#pragma once
// The page's window message and the program embedded in the browser area:
// the registered message the main window reports, the script it reports it
// to, and the embedded window a close asks to close first.

#include <cstdint>
#include <string>
#include <sys/types.h>

struct WindowMessageState {
    uint32_t RegisteredMessageId = 0;
    std::string WndProcTemplate;
    unsigned long EmbeddedWindow = 0;
    pid_t EmbeddedProcessId = 0;
};
