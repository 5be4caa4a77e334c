/*
 * Carries out each TerminalWindow command by handing it to one of the window's parts. Size and
 * state changes go through MainWindowControl; the widget itself is used only to close the window
 * and to read its current state. Panel calls go to the InputPanel, and applyHotkeys goes to
 * HotkeyActions. The clipboard and file opening go straight to Qt and desktop_opener.
 */
#include "host/MainWindowTerminal.h"

#include "commands/MainWindowControl.h"
#include "host/HotkeyActions.h"
#include "host/InputPanel.h"
#include "platform/desktop/DesktopOpener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

void MainWindowTerminal::closeMainWindow() { window_->close(); }

// As Restore of the window menu: a minimised window returns to the state it had
// before, maximised included; any other window becomes normal.
void MainWindowTerminal::restoreMainWindow()
{
    // A window that is maximised but not minimised gives false here, so Restore on a maximised
    // window makes it normal.
    const bool wasMaximized = window_->isMinimized() && window_->windowState().testFlag(Qt::WindowMaximized);
    control_.setWindowState(wasMaximized ? MainWindowControl::State::Maximized : MainWindowControl::State::Normal);
}

void MainWindowTerminal::maximizeMainWindow() { control_.setWindowState(MainWindowControl::State::Maximized); }
void MainWindowTerminal::minimizeMainWindow() { control_.setWindowState(MainWindowControl::State::Minimized); }

// The title text also becomes the tray hint, and the startup panel is hidden once the title is
// set.
void MainWindowTerminal::initialise(const QString& title)
{
    control_.setApplicationTitle(title);
    control_.setTrayHint(title);
    control_.hideStartupPanel();
}

void MainWindowTerminal::setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
QString MainWindowTerminal::panelText() const { return panel_.text(); }
void MainWindowTerminal::setPanelText(const QString& text) { panel_.setText(text); }
void MainWindowTerminal::setPanelHint(const QString& hint) { panel_.setHint(hint); }
void MainWindowTerminal::showPanel() { panel_.showWithTextSelected(); }
void MainWindowTerminal::hidePanel() { panel_.hide(); }
void MainWindowTerminal::applyHotkeys() { hotkeys_.applyHotkeys(); }
void MainWindowTerminal::openFile(const QString& file, const QString& parameters)
{
    desktop_opener::open(file, parameters);
}
