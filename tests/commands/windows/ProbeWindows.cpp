/*
 * Lets the embedding tests watch the X display as a separate client and read the report file that
 * window_probe appends to. The report readers reread the whole file on every call, so a test can
 * poll them until a line appears. Display keeps its Xlib connection behind a void pointer, which
 * x() casts back in every method. It also installs an error handler that ignores X errors, so
 * queries about vanished windows fail quietly.
 */
#include "commands/windows/ProbeWindows.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
// Last: Xlib defines macros that other headers use as names.
#include <X11/Xlib.h>

namespace probe_windows {

namespace {

::Display* x(void* handle) { return static_cast<::Display*>(handle); }

}  // namespace

std::string probePath() { return QCoreApplication::applicationDirPath().toStdString() + "/window_probe"; }

QStringList reportLines(const QString& report)
{
    return QString::fromUtf8(test_support::readFile(report)).split('\n', Qt::SkipEmptyParts);
}

namespace {

// Only the first line with the prefix counts. With no such line the result is empty, which the
// callers' number conversions turn into 0.
QString reportedValue(const QString& report, const QString& prefix)
{
    for (const QString& line : reportLines(report)) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

}  // namespace

unsigned long reportedWindow(const QString& report) { return reportedValue(report, "window ").toULong(); }

pid_t reportedProcess(const QString& report) { return reportedValue(report, "pid ").toInt(); }

bool reportsClosed(const QString& report) { return reportLines(report).contains(QStringLiteral("closed")); }

Display::Display() : x_(XOpenDisplay(nullptr))
{
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
}

Display::~Display() { XCloseDisplay(x(x_)); }

unsigned long Display::root() const { return DefaultRootWindow(x(x_)); }

unsigned long Display::parentOf(unsigned long window) const
{
    Window rootWindow = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x(x_), window, &rootWindow, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

QRect Display::geometry(unsigned long window) const
{
    XWindowAttributes a{};
    // On failure the zeroed attributes remain, so a missing window gives an empty rectangle at 0,
    // 0.
    XGetWindowAttributes(x(x_), window, &a);
    return QRect(a.x, a.y, a.width, a.height);
}

bool Display::viewable(unsigned long window) const
{
    XWindowAttributes a{};
    return XGetWindowAttributes(x(x_), window, &a) && a.map_state == IsViewable;
}

bool Display::stackedAbove(unsigned long upper, unsigned long lower) const
{
    Window rootWindow = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Both windows are looked for among the children of upper's parent, which X lists bottom to
    // top. Children [lower, upper] give upperAt 1 and lowerAt 0, so the result is true. A lower
    // that is not found leaves lowerAt at -1, so the result is false.
    if (!XQueryTree(x(x_), parentOf(upper), &rootWindow, &parent, &children, &count))
        return false;
    int upperAt = -1, lowerAt = -1;  // bottom to top
    for (unsigned i = 0; i < count; ++i) {
        upperAt = children[i] == upper ? int(i) : upperAt;
        lowerAt = children[i] == lower ? int(i) : lowerAt;
    }
    if (children)
        XFree(children);
    return upperAt > lowerAt && lowerAt >= 0;
}

unsigned long Display::atom(const char* name) const { return XInternAtom(x(x_), name, False); }

bool Display::send(unsigned long window, unsigned long type, long first)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    // With no event mask, the server delivers the message to the client that created the window.
    // XSync then waits until the server has processed the request.
    const bool sent = XSendEvent(x(x_), window, False, NoEventMask, &event) != 0;
    XSync(x(x_), False);
    return sent;
}

void Display::createWindow()
{
    XCreateSimpleWindow(x(x_), root(), 0, 0, 10, 10, 0, 0, 0);
    XSync(x(x_), False);
}

std::optional<ReceivedMessage> Display::nextMessage()
{
    XEvent event{};
    // The zeroed event's type is 0, so the loop runs at least once. Other events are read and
    // dropped until a client message comes or the wait times out.
    while (event.type != ClientMessage) {
        if (!test_support::waitUntil([&] { return XPending(x(x_)) > 0; }))
            return std::nullopt;
        XNextEvent(x(x_), &event);
    }
    return ReceivedMessage{event.xclient.message_type, event.xclient.data.l[0], event.xclient.data.l[1]};
}

}  // namespace probe_windows
