/*
 * Dialogs shown as Qt boxes; each box takes parent_ as its parent widget, which may be null and
 * may be replaced with setParent before a later box.
 */
#pragma once

#include "platform/dialogs/Dialogs.h"

class QWidget;

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(const QString& text, const QString& caption) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, const QString& defaultText) override;

private:
    QWidget* parent_;
};
