/*
 * Builds one disabled, hidden window action per entry of hotkeys::actionKeys(), so actions_[i]
 * always pairs with keys[i]. ApplyHotkeys enables exactly those whose script in TerminalState is
 * bound. A triggered action runs its script with "[val]" filled from panelText_, which is read at
 * that moment. An application-wide event filter lets an enabled shortcut beat the focused
 * control's own claim on the key.
 */
#include "commands/terminal/HotkeyActions.h"

#include "bridge/ScriptBridge.h"
#include "commands/terminal/HotkeyNames.h"
#include "commands/terminal/PanelValue.h"
#include "commands/terminal/TerminalState.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

HotkeyActions::HotkeyActions(QWidget* window, TerminalState& state, ScriptBridge& bridge,
                             std::function<std::string()> panelText)
    : QObject(window), window_(window), state_(state), bridge_(bridge), panelText_(std::move(panelText))
{
    for (const auto& key : hotkeys::actionKeys()) {
        auto* action = new QAction(window);
        action->setObjectName(QString::fromLatin1(key.actionName));
        action->setShortcut(key.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Holding the key down repeats the script.
        action->setAutoRepeat(true);
        // Unbound until ApplyHotkeys runs, so the focused control keeps the key meanwhile.
        action->setEnabled(false);
        action->setVisible(false);
        // The lambda owns its own copy of the name.
        const std::string name = key.hotkeyName;
        connect(action, &QAction::triggered, this, [this, name] { runAction(name); });
        window->addAction(action);
        actions_.push_back(action);
    }
    // Installed on the application so ShortcutOverride from every widget passes through here; the
    // destructor removes it.
    qApp->installEventFilter(this);
}

HotkeyActions::~HotkeyActions()
{
    qApp->removeEventFilter(this);
}

void HotkeyActions::ApplyHotkeys()
{
    const auto& keys = hotkeys::actionKeys();
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto slot = state_.HotkeyScripts.find(keys[i].hotkeyName);
        // A missing name and a blank script count alike as unbound; for example, "  \t" disables
        // the action.
        const bool bound = slot != state_.HotkeyScripts.end() && hotkeys::isBound(slot->second);
        actions_[i]->setEnabled(bound);
        actions_[i]->setVisible(bound);
    }
}

QAction* HotkeyActions::actionFor(const std::string& hotkeyName) const
{
    const auto& keys = hotkeys::actionKeys();
    // Gives nullptr for a name with no action.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i].hotkeyName == hotkeyName)
            return actions_[i];
    return nullptr;
}

void HotkeyActions::runAction(const std::string& hotkeyName)
{
    const auto slot = state_.HotkeyScripts.find(hotkeyName);
    // Nothing runs for a missing or empty script.
    if (slot == state_.HotkeyScripts.end() || slot->second.empty())
        return;
    bridge_.RunScript(panel_value::fill(slot->second, panelText_()));
}

// Controls claim keys such as Delete, Home or Ctrl+C for themselves before the
// window's shortcuts are tried; a bound hotkey must win over them.
bool HotkeyActions::eventFilter(QObject* watched, QEvent* event)
{
    // Only widgets whose top-level window is this window are handled; other windows keep their
    // keys.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnabledShortcut(key->keyCombination())) {
            // Returning true keeps the control from seeing the override, and the ignored event
            // lets Qt go on to try the window's shortcuts.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool HotkeyActions::isEnabledShortcut(const QKeyCombination& key) const
{
    // Drops KeypadModifier so that a keypad key matches a shortcut written without it; Ctrl+Home
    // from the keypad then equals Ctrl+Home.
    const QKeySequence pressed(QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key()));
    // Only enabled actions count, so an unbound hotkey leaves the key to the control.
    for (const QAction* action : actions_)
        if (action->isEnabled() && action->shortcut() == pressed)
            return true;
    return false;
}
