#pragma once
// "初始化", "显示窗口" and "隐藏窗口": the page configures the main window once it
// has loaded, and tells the host it is ready. None of them answers.

#include "bridge/ConsoleMessage.h"
#include "commands/CommandFamily.h"

struct WindowReports;
class MainWindowControl;

class WindowCommands : public CommandFamily {
public:
    WindowCommands(WindowReports& state, MainWindowControl& window) : state_(state), window_(window) {}

    void registerConsoleCommands(ConsoleChannel& console) override;

    void initialise(const ConsoleMessage& message);
    void showWindow();
    void hideWindow();

private:
    WindowReports& state_;
    MainWindowControl& window_;
};
