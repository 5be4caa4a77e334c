/*
 * Shows the Dialogs requests as Qt boxes with parent_ as their parent widget, each blocking in
 * exec until it is closed.
 */
#include "platform/dialogs/QtDialogs.h"

#include <QInputDialog>
#include <QMessageBox>

void QtDialogs::message(const QString& text, const QString& caption, Icon icon)
{
    // Indexed by the Icon enum's order, None through Question, so this list and the enum must stay
    // in step.
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::Question};
    QMessageBox box(icons[static_cast<int>(icon)], caption, text, QMessageBox::Ok, parent_);
    // Texts come from pages and peers: a box shows them as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::askYesNo(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt, const QString& defaultText)
{
    bool ok = false;
    QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    // ok separates Cancel from an accepted empty text, so an empty answer still returns a value.
    if (!ok)
        return std::nullopt;
    return text;
}
