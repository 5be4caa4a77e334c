#pragma once
// Asking where a file goes. The browser's downloads ask through this interface
// so tests can answer without a modal window.

#include <QString>
#include <optional>

class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // A modal dialog that starts at `suggestedPath` (folder and name); the
    // chosen full path, or nothing when the user cancels.
    virtual std::optional<QString> choosePath(const QString& suggestedPath) = 0;
};
