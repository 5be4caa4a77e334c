/*
 * Creates one hidden, disabled window action per entry of hotkey_shortcuts::all(), so actions_
 * shares that list's indexes, which applyHotkeys and actionFor rely on. Each triggered action runs
 * the hotkey's script by name. An application-wide event filter lets an enabled shortcut beat the
 * focused control's claim on its key.
 */
#include "host/HotkeyActions.h"

#include "commands/terminal/KeyScripts.h"
#include "host/HotkeyShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

HotkeyActions::HotkeyActions(QWidget* window, KeyScripts& scripts) : QObject(window), window_(window), scripts_(scripts)
{
    for (const auto& shortcut : hotkey_shortcuts::all()) {
        auto* action = new QAction(window);
        action->setObjectName(QString::fromStdString("hotkey_" + shortcut.hotkeyName));
        action->setShortcut(shortcut.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Holding the key down runs the script again on each repeat.
        action->setAutoRepeat(true);
        // Stays disabled until applyHotkeys finds a bound script, so an unbound key reaches the
        // focused control.
        action->setEnabled(false);
        action->setVisible(false);
        const std::string name = shortcut.hotkeyName;
        connect(action, &QAction::triggered, this, [this, name] { scripts_.runHotkey(name); });
        window->addAction(action);
        actions_.push_back(action);
    }
    qApp->installEventFilter(this);
}

HotkeyActions::~HotkeyActions() { qApp->removeEventFilter(this); }

void HotkeyActions::applyHotkeys()
{
    const auto& shortcuts = hotkey_shortcuts::all();
    for (size_t i = 0; i < shortcuts.size(); ++i) {
        const bool bound = scripts_.isHotkeyBound(shortcuts[i].hotkeyName);
        actions_[i]->setEnabled(bound);
        actions_[i]->setVisible(bound);
    }
}

QAction* HotkeyActions::actionFor(const std::string& hotkeyName) const
{
    const auto& shortcuts = hotkey_shortcuts::all();
    for (size_t i = 0; i < shortcuts.size(); ++i)
        if (shortcuts[i].hotkeyName == hotkeyName)
            return actions_[i];
    return nullptr;
}

// Controls claim keys such as Delete, Home or Ctrl+C for themselves before the
// window's shortcuts are tried; a bound hotkey must win over them.
bool HotkeyActions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnabledShortcut(key->keyCombination())) {
            // Ignoring the override tells the focused control not to take the key, so it is tried
            // as a window shortcut. Returning true keeps the control from seeing the override at
            // all.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool HotkeyActions::isEnabledShortcut(const QKeyCombination& key) const
{
    // The keypad flag is dropped so a keypad key with the same key code matches the same shortcut
    // as its main-keyboard twin.
    const QKeySequence pressed(QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key()));
    for (const QAction* action : actions_)
        if (action->isEnabled() && action->shortcut() == pressed)
            return true;
    return false;
}
