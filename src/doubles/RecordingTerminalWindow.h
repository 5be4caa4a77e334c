/*
 * Each window-changing override appends one tag to calls, tags with data as "tag:value", so a test
 * can compare the list against the expected order. clipboard, text and hint hold only the latest
 * values.
 */
#pragma once
// A terminal window for dispatch tests: records what the commands did to the
// window, and keeps a text box that runs a change callback like the real one.

#include "commands/terminal/TerminalWindow.h"

#include <QStringList>
#include <functional>

class RecordingTerminalWindow : public TerminalWindow {
public:
    void closeMainWindow() override { calls << "close"; }
    void restoreMainWindow() override { calls << "restore"; }
    void maximizeMainWindow() override { calls << "maximize"; }
    void minimizeMainWindow() override { calls << "minimize"; }
    void initialise(const QString& title) override { calls << "initialise:" + title; }
    void setClipboardText(const QString& copied) override
    {
        clipboard = copied;
        calls << "clipboard:" + copied;
    }
    QString panelText() const override { return text; }
    void setPanelText(const QString& newText) override
    {
        // Writing the same text again leaves onTextChange unrun, so a test can tell a real change
        // from a repeated write. With no callback set, the text is still stored.
        const bool changed = newText != text;
        text = newText;
        if (changed && onTextChange)
            onTextChange();
    }
    void setPanelHint(const QString& newHint) override { hint = newHint; }
    void showPanel() override { calls << "showPanel"; }
    void hidePanel() override { calls << "hidePanel"; }
    void applyHotkeys() override { calls << "applyHotkeys"; }
    void openFile(const QString& file, const QString& parameters) override
    {
        calls << "open:" + file + "|" + parameters;
    }

    QStringList calls;
    QString clipboard;
    // Non-empty starting values let a test see whether a command overwrote them.
    QString text = QStringLiteral("old text");
    QString hint = QStringLiteral("old hint");
    std::function<void()> onTextChange;
};
