#pragma once
// The windows of the desktop and the processes they belong to.

#include <sys/types.h>
#include <vector>

namespace x11_windows {

// The top-level windows of the desktop, front to back: the children of the
// root window or, under a window manager that frames them, the program
// windows inside the frames. Empty without an X display.
std::vector<unsigned long> TopLevelWindows();

// The first top-level window of the process, front to back, shown or not; 0
// when it has none. Toolkits keep unmapped helper windows beside a program's
// own (selection owners, client leaders): those do not count. The process is
// told by the window's _NET_WM_PID, or, for programs that do not set it, by the
// X server's record of the client that made the window.
unsigned long FindProcessWindow(pid_t pid);

// The same among the children of `parent`.
unsigned long FindProcessChildWindow(pid_t pid, unsigned long parent);

}  // namespace x11_windows
