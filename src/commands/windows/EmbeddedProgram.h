#pragma once
// The one program the page runs inside the browser area: started, embedded,
// found again, placed and closed. The host tracks one at a time.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

class NativeWindows;

class EmbeddedProgram {
public:
    // How long a started program has to show its window.
    static constexpr std::chrono::milliseconds kWindowWait{10000};

    // `programFolder`: the host's folder, code page, with a trailing separator.
    EmbeddedProgram(NativeWindows& windows, std::string programFolder,
                    std::chrono::milliseconds windowWait = kWindowWait);
    ~EmbeddedProgram();
    EmbeddedProgram(const EmbeddedProgram&) = delete;
    EmbeddedProgram& operator=(const EmbeddedProgram&) = delete;

    // Starts the command line (code page), waits for the program's window and
    // makes it a child of the browser area. False when nothing started or no
    // window showed within the wait; a program that started stays the tracked
    // process either way.
    bool launchAndEmbed(const std::string& commandLine);

    // Looks again for the tracked process's window, without embedding it.
    unsigned long findAgain();

    // Do nothing while no window is tracked.
    void moveTo(int x, int y);
    void fillBrowserArea();
    void askToClose() const;  // without forgetting the window
    void close();             // asks it to close and forgets it

    // Every window still in the browser area goes back to the desktop, so the
    // programs outlive the host.
    void handBackAll();

    unsigned long window() const { return embeddedWindow_; }
    pid_t processId() const { return embeddedProcessId_; }
    // A started program's window is being waited for (events run meanwhile).
    bool starting() const { return waiting_; }

private:
    unsigned long waitForWindow(pid_t pid);

    NativeWindows& windows_;
    std::string programFolder_;
    std::chrono::milliseconds windowWait_;
    unsigned long embeddedWindow_ = 0;
    pid_t embeddedProcessId_ = 0;
    bool waiting_ = false;
    // Every window put into the browser area, with the area it went into.
    std::vector<std::pair<unsigned long, unsigned long>> embedded_;
};
