/*
 * Asks for a save path with Qt's save dialog; an empty result, as when the user cancels, becomes
 * nothing.
 */
#include "platform/dialogs/QtSaveFileDialog.h"

#include <QFileDialog>

std::optional<QString> QtSaveFileDialog::choosePath(const QString& suggestedPath)
{
    const QString chosen = QFileDialog::getSaveFileName(parent_, QString(), suggestedPath);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}
