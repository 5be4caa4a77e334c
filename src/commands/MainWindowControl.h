#pragma once
// What the window configuration commands may do to the main window.

#include <QString>

class MainWindowControl {
public:
    enum class State { Normal, Minimized, Maximized };

    virtual ~MainWindowControl() = default;
    virtual void setApplicationTitle(const QString& title) = 0;  // and the caption
    virtual QString applicationTitle() const = 0;                // the caption of the host's own boxes
    virtual void setTrayText(const QString& text) = 0;
    virtual void setTrayHint(const QString& hint) = 0;
    virtual void setTrayHintEnabled(bool enabled) = 0;
    virtual void showTrayIcon() = 0;
    virtual void hideMainForm() = 0;  // window and taskbar button
    virtual void showMainForm() = 0;  // as the tray double click does
    virtual void enableMinimizeToTray() = 0;
    virtual void hideMaximizeButton() = 0;
    virtual void hideMinimizeButton() = 0;
    virtual void setDefaultBorderButtons() = 0;  // system menu, minimise, maximise
    virtual void hideStartupPanel() = 0;
    virtual void setOuterSize(int width, int height) = 0;
    virtual void setClientSize(int width, int height) = 0;
    virtual void setWindowState(State state) = 0;
    virtual void showWindow() = 0;  // visible and in front
    virtual void hideWindow() = 0;
};
