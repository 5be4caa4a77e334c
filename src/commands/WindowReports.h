#pragma once
// What the page has asked of the main window's close and resize: the action a
// close ends in, and the scripts that report a close and a resize. Set by
// "初始化", read by the main window; code-page texts.

#include <string>

struct WindowReports {
    std::string closeAction;
    std::string closeScript;
    std::string resizeScript;
};
