#pragma once
// Dialogs for tests: remembers every box and answers input boxes from a queue.

#include "platform/dialogs/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

class RecordingDialogs : public Dialogs {
public:
    struct Message {
        QString text;
        QString caption;
        Icon icon;
    };
    struct Input {
        QString caption;
        QString prompt;
        QString defaultText;
    };

    void message(const QString& text, const QString& caption, Icon icon) override
    {
        messages.push_back({text, caption, icon});
        if (onMessage)
            onMessage(messages.back());  // a test may hold the box "open" here
    }

    // Answers from `yesNoAnswers`, No once they run out.
    bool askYesNo(const QString& text, const QString& caption) override
    {
        questions.push_back({text, caption, Icon::Question});
        if (yesNoAnswers.empty())
            return false;
        const bool yes = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return yes;
    }

    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& defaultText) override
    {
        inputs.push_back({caption, prompt, defaultText});
        if (inputAnswers.empty())
            return std::nullopt;
        // The text alone is copied out: copying the whole optional trips a
        // false "may be used uninitialized" in GCC 12.
        const bool cancelled = !inputAnswers.front().has_value();
        const QString text = inputAnswers.front().value_or(QString());
        inputAnswers.pop_front();
        return cancelled ? std::nullopt : std::optional<QString>(text);
    }

    std::vector<Message> messages;
    std::vector<Input> inputs;
    std::deque<std::optional<QString>> inputAnswers;  // nullopt = cancel
    std::vector<Message> questions;
    std::deque<bool> yesNoAnswers;
    std::function<void(const Message&)> onMessage;
};
