#pragma once
// The page's hotkeys as actions of the main window with fixed shortcuts, enabled
// only while the page has bound a script to them. An enabled action takes its key
// before the control that has the focus, the text box and the browser included.

#include <QObject>
#include <string>
#include <vector>

class KeyScripts;
class QAction;
class QWidget;

class HotkeyActions : public QObject {
    Q_OBJECT
public:
    HotkeyActions(QWidget* window, KeyScripts& scripts);
    ~HotkeyActions() override;

    // Enables and shows the actions whose scripts are bound, disables and hides the rest.
    void applyHotkeys();

    // In the order of hotkey_shortcuts::all().
    const std::vector<QAction*>& actions() const { return actions_; }
    QAction* actionFor(const std::string& hotkeyName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isEnabledShortcut(const QKeyCombination& key) const;

    QWidget* window_;
    KeyScripts& scripts_;
    std::vector<QAction*> actions_;
};
