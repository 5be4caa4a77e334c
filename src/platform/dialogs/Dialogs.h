#pragma once
// Message boxes and input boxes. Commands ask through this interface so tests
// can answer with a recording implementation instead of a modal window.

#include <QString>
#include <optional>

class Dialogs {
public:
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~Dialogs() = default;
    // A modal box with one OK button; returns when it is closed.
    virtual void message(const QString& text, const QString& caption, Icon icon) = 0;
    // A modal question with Yes and No, above every window; true for Yes.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;
    // A modal input box; nothing when the user cancels.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt, const QString& defaultText) = 0;
};
