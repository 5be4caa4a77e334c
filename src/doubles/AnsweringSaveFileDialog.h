#pragma once
// A save dialog for tests: remembers what it was offered and answers at once,
// with the path `answer` gives (the offered one when unset); nothing cancels.

#include "platform/dialogs/SaveFileDialog.h"

#include <QStringList>
#include <functional>

class AnsweringSaveFileDialog : public SaveFileDialog {
public:
    std::optional<QString> choosePath(const QString& suggestedPath) override
    {
        offered.append(suggestedPath);
        return answer ? answer(suggestedPath) : std::optional<QString>(suggestedPath);
    }

    QStringList offered;
    std::function<std::optional<QString>(const QString& suggestedPath)> answer;
};
