/*
 * Opens its own X connection, makes a small window with the given class and UTF-8 _NET_WM_NAME
 * title, maps it and syncs so other clients can find it once the constructor returns; its events
 * are never read.
 */
#include "DeafWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

struct DeafWindow::Connection {
    Display* display = nullptr;
};

DeafWindow::DeafWindow(const char* windowClass, const char* utf8Title) : connection_(std::make_unique<Connection>())
{
    Display* d = connection_->display = XOpenDisplay(nullptr);
    // With no display, no window is made and the destructor has nothing to close.
    if (!d)
        return;
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
    XClassHint hint{const_cast<char*>("deaf"), const_cast<char*>(windowClass)};
    XSetClassHint(d, window, &hint);
    XChangeProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(utf8Title), int(std::strlen(utf8Title)));
    XMapWindow(d, window);
    XSync(d, False);
}

// Closing the connection takes its window away.
DeafWindow::~DeafWindow()
{
    if (connection_->display)
        XCloseDisplay(connection_->display);
}
