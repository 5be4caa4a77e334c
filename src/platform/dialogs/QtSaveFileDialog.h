/*
 * SaveFileDialog through Qt's save dialog, with the parent widget given at construction, which may
 * be null.
 */
#pragma once

#include "platform/dialogs/SaveFileDialog.h"

class QWidget;

class QtSaveFileDialog : public SaveFileDialog {
public:
    explicit QtSaveFileDialog(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<QString> choosePath(const QString& suggestedPath) override;

private:
    QWidget* parent_;
};
