#pragma once
// "初始化", "显示窗口" and "隐藏窗口": the page configures the main window once it
// has loaded, and tells the host it is ready. None of them answers.

#include "bridge/ConsoleMessage.h"

struct HostState;
class MainWindowControl;

class WindowCommands {
public:
    WindowCommands(HostState& state, MainWindowControl& window) : state_(state), window_(window) {}

    void Initialise(const ConsoleMessage& message);
    void ShowWindow();
    void HideWindow();

private:
    HostState& state_;
    MainWindowControl& window_;
};
