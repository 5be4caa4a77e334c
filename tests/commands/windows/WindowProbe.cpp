// Another program with a window, for the embedding tests; plain Xlib, so it
// shows its window within milliseconds and does exactly what it is told.
//   window_probe REPORT [--no-pid] [--helpers] [--on-signal] [--at X Y]
// It writes "pid <process id>" to the file REPORT as it starts, "window <id>" once its window is shown, and
// "closed" when it is asked to close (WM_DELETE_WINDOW), then ends; any other
// client message to its window is written as "message <type>".
//   --no-pid     no _NET_WM_PID: only the X server knows whose window it is
//   --helpers    unmapped helper windows as toolkits make them, before and after its own
//   --on-signal  shows its window only after SIGUSR1
//   --at X Y     where its window is shown (default 30, 40)
//   --stay       does not end when asked to close

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void report(const char* path, const std::string& line) { std::ofstream(path, std::ios::app) << line << "\n"; }

// A toolkit's unmapped helper: a selection owner or a client leader.
void helperWindow(Display* display, const char* name)
{
    const Window helper = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XStoreName(display, helper, name);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const char* reportPath = argv[1];
    bool setPid = true, helpers = false, onSignal = false, stay = false;
    int x = 30, y = 40;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-pid"))
            setPid = false;
        else if (!std::strcmp(argv[i], "--helpers"))
            helpers = true;
        else if (!std::strcmp(argv[i], "--on-signal"))
            onSignal = true;
        else if (!std::strcmp(argv[i], "--stay"))
            stay = true;
        else if (!std::strcmp(argv[i], "--at") && i + 2 < argc) {
            x = std::atoi(argv[++i]);
            y = std::atoi(argv[++i]);
        }
    }
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);

    report(reportPath, "pid " + std::to_string(getpid()));
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 3;
    if (helpers)
        helperWindow(display, "probe-leader");
    XFlush(display);
    if (onSignal) {
        int signal = 0;
        sigwait(&usr1, &signal);
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 200, 150, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    XStoreName(display, window, "window probe");
    XSizeHints hints{};
    hints.flags = USPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(display, window, &hints);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    if (setPid) {
        const long pid = getpid();
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    if (helpers)
        helperWindow(display, "probe-selection-owner");  // in front of its own window
    XSync(display, False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.window == window) {
            report(reportPath, "window " + std::to_string(window));
        } else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
            report(reportPath, "closed");
            if (stay)
                continue;
            XCloseDisplay(display);
            return 0;
        } else if (event.type == ClientMessage) {
            report(reportPath, "message " + std::to_string(event.xclient.message_type));
        }
    }
}
