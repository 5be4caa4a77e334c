#pragma once
// What the terminal commands may do to the main window, its input panel, the
// clipboard and the desktop. Texts are UTF-16.

#include <QString>

class TerminalWindow {
public:
    virtual ~TerminalWindow() = default;

    // As the window's close button does; the close sequence decides the rest.
    virtual void closeMainWindow() = 0;
    // The system commands of the window menu.
    virtual void restoreMainWindow() = 0;
    virtual void maximizeMainWindow() = 0;
    virtual void minimizeMainWindow() = 0;

    // The application title, the tray hint and the caption become `title`, and
    // the start-up panel uncovers the browser.
    virtual void initialise(const QString& title) = 0;

    virtual void setClipboardText(const QString& text) = 0;

    // The input panel.
    virtual QString panelText() const = 0;
    virtual void setPanelText(const QString& text) = 0;  // a new text runs the change script
    virtual void setPanelHint(const QString& hint) = 0;
    virtual void showPanel() = 0;  // focus in the box, all text selected
    virtual void hidePanel() = 0;

    // Enables exactly the hotkey actions whose scripts are not blank.
    virtual void applyHotkeys() = 0;

    // The desktop's "open" on a file, folder, address or program, with parameters;
    // the outcome is not reported.
    virtual void openFile(const QString& file, const QString& parameters) = 0;
};
