/*
 * Stands in for the main window in tests: each setter or action appends a short tag, with its
 * argument where there is one, to calls, so a test can check the exact sequence.
 */
#pragma once
// A main window for tests of the window commands: records each call, in order.

#include "commands/MainWindowControl.h"

#include <string>
#include <vector>

class RecordingMainWindow : public MainWindowControl {
public:
    std::vector<std::string> calls;
    // The last title set, so applicationTitle can return it; reading it adds nothing to calls.
    QString title;
    void note(const std::string& call) { calls.push_back(call); }
    void setApplicationTitle(const QString& t) override
    {
        title = t;
        // Tags are std::string, so the title enters as toStdString's UTF-8.
        note("title " + t.toStdString());
    }
    QString applicationTitle() const override { return title; }
    void setTrayText(const QString& t) override { note("trayText " + t.toStdString()); }
    void setTrayHint(const QString& t) override { note("trayHint " + t.toStdString()); }
    void setTrayHintEnabled(bool on) override { note(on ? "hintOn" : "hintOff"); }
    void showTrayIcon() override { note("trayIcon"); }
    void hideMainForm() override { note("hideMainForm"); }
    void showMainForm() override { note("showMainForm"); }
    void enableMinimizeToTray() override { note("minimizeToTray"); }
    void hideMaximizeButton() override { note("noMaximize"); }
    void hideMinimizeButton() override { note("noMinimize"); }
    void setDefaultBorderButtons() override { note("borderIcons"); }
    void hideStartupPanel() override { note("hidePanel"); }
    // Sizes are tagged width first, e.g. setOuterSize(800, 600) records "outer 800x600".
    void setOuterSize(int w, int h) override { note("outer " + std::to_string(w) + "x" + std::to_string(h)); }
    void setClientSize(int w, int h) override { note("client " + std::to_string(w) + "x" + std::to_string(h)); }
    // The state is recorded by its enum's integer value.
    void setWindowState(State s) override { note("state " + std::to_string(static_cast<int>(s))); }
    void showWindow() override { note("show"); }
    void hideWindow() override { note("hide"); }
};
