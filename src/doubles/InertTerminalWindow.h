#pragma once
// A terminal window that does nothing but keep the panel's text, for runs that
// drive the terminal commands without a screen (the fuzz targets).

#include "commands/terminal/TerminalWindow.h"

class InertTerminalWindow : public TerminalWindow {
public:
    void closeMainWindow() override {}
    void restoreMainWindow() override {}
    void maximizeMainWindow() override {}
    void minimizeMainWindow() override {}
    void initialise(const QString&) override {}
    void setClipboardText(const QString&) override {}
    QString panelText() const override { return text; }
    void setPanelText(const QString& t) override { text = t; }
    void setPanelHint(const QString&) override {}
    void showPanel() override {}
    void hidePanel() override {}
    void applyHotkeys() override {}
    void openFile(const QString&, const QString&) override {}
    QString text;
};
