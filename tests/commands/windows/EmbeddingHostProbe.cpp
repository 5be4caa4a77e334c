// A host that embeds a program and then ends without handing it back, as a
// crashed or killed till would: it embeds the command line it is given, prints
// "<window> <process id>" and waits to be killed.

#include "bridge/ScriptBridge.h"
#include "commands/NativeWindows.h"
#include "commands/windows/ForeignWindowCommands.h"
#include "doubles/RecordingScriptTarget.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

namespace {

struct HostWindows : NativeWindows {
    QWidget main;
    QWidget* area = new QWidget(&main);
    unsigned long mainWindow() override { return main.winId(); }
    unsigned long browserArea() override { return area->winId(); }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    HostWindows windows;
    windows.main.resize(400, 300);
    windows.area->setGeometry(0, 0, 400, 300);
    windows.main.show();
    RecordingScriptTarget target;
    ScriptBridge bridge(target);
    ForeignWindowCommands commands(bridge, windows, "/");
    commands.create(ConsoleMessage{"cmd=AppIn_Create\r\nAppPath=" + std::string(argv[1]) + "\r\n"});
    std::printf("%lu %d\n", commands.embedded().window(), static_cast<int>(commands.embedded().processId()));
    std::fflush(stdout);
    return application.exec();
}
