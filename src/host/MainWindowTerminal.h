#pragma once
// The terminal commands' view of the real main window: its window-control
// methods, the input panel, the hotkey actions, the clipboard and the desktop.

#include "commands/terminal/TerminalWindow.h"

class HotkeyActions;
class InputPanel;
class MainWindowControl;
class QWidget;

class MainWindowTerminal : public TerminalWindow {
public:
    MainWindowTerminal(QWidget* window, MainWindowControl& control, InputPanel& panel, HotkeyActions& hotkeys)
        : window_(window), control_(control), panel_(panel), hotkeys_(hotkeys)
    {
    }

    void closeMainWindow() override;
    void restoreMainWindow() override;
    void maximizeMainWindow() override;
    void minimizeMainWindow() override;
    void initialise(const QString& title) override;
    void setClipboardText(const QString& text) override;
    QString panelText() const override;
    void setPanelText(const QString& text) override;
    void setPanelHint(const QString& hint) override;
    void showPanel() override;
    void hidePanel() override;
    void applyHotkeys() override;
    void openFile(const QString& file, const QString& parameters) override;

private:
    QWidget* window_;
    MainWindowControl& control_;
    InputPanel& panel_;
    HotkeyActions& hotkeys_;
};
