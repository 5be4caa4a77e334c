#pragma once
// What the embedding tests see of the display from outside the host: a
// connection of their own, and the reports of window_probe.

#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <sys/types.h>

namespace probe_windows {

std::string probePath();

// The lines window_probe has written to its report so far.
QStringList reportLines(const QString& report);
// The window the probe reported, once it has shown it; 0 until then.
unsigned long reportedWindow(const QString& report);
pid_t reportedProcess(const QString& report);
bool reportsClosed(const QString& report);

struct ReceivedMessage {
    unsigned long type = 0;
    long first = 0, second = 0;
};

// Another client of the display. A window that is gone is an answer, not a
// reason to end the test program.
class Display {
public:
    Display();
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    unsigned long root() const;
    unsigned long parentOf(unsigned long window) const;
    QRect geometry(unsigned long window) const;  // position in the parent and size
    bool viewable(unsigned long window) const;
    // Whether `upper` is stacked above `lower`, two children of one window.
    bool stackedAbove(unsigned long upper, unsigned long lower) const;
    unsigned long atom(const char* name) const;
    // Sends a client message to the program that made the window, and waits until the server has.
    bool send(unsigned long window, unsigned long type, long first = 0);

    // A top-level window of its own, so that broadcasts reach this client.
    void createWindow();
    // The next client message to its window, waiting for it; nothing when none comes.
    std::optional<ReceivedMessage> nextMessage();

private:
    void* x_;
};

}  // namespace probe_windows
