#pragma once
// The X display the host's Qt windows are on, for Xlib calls beside Qt's own.

#include <QGuiApplication>
#include <X11/Xlib.h>

namespace x11_display {

// Null without a Qt application or when it does not run on X11.
inline Display* hostDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace x11_display
