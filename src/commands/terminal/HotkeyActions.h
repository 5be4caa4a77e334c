#pragma once
// The page's hotkeys: window actions with fixed shortcuts (ActionList1), enabled
// only while the page has bound a script to them. An enabled action takes its key
// before the control that has the focus, the text box and the browser included.

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QWidget;
class ScriptBridge;
struct TerminalState;

class HotkeyActions : public QObject {
    Q_OBJECT
public:
    // `panelText` gives the input panel's text (code page) for "[val]".
    HotkeyActions(QWidget* window, TerminalState& state, ScriptBridge& bridge, std::function<std::string()> panelText);
    ~HotkeyActions() override;

    // Enables and shows the actions whose scripts are bound, disables and hides the rest.
    void ApplyHotkeys();

    // ActionList1, in the order of HotkeyNames' actionKeys().
    const std::vector<QAction*>& actions() const { return actions_; }
    QAction* actionFor(const std::string& hotkeyName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runAction(const std::string& hotkeyName);
    bool isEnabledShortcut(const QKeyCombination& key) const;

    QWidget* window_;
    TerminalState& state_;
    ScriptBridge& bridge_;
    std::function<std::string()> panelText_;
    std::vector<QAction*> actions_;
};
