/*
 * Wraps a QSystemTrayIcon whose picture is redrawn from a short text and whose tooltip comes from
 * a hint that can be switched off. setText repaints the icon, while setHint and setHintEnabled
 * rebuild the tooltip. The activation handler turns a double click into doubleClicked and a plain
 * trigger into a popup of the menu that is also the context menu.
 */
#include "host/TextTrayIcon.h"

#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTextDocument>

TextTrayIcon::TextTrayIcon(QMenu* menu, QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(this)), menu_(menu)
{
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the plain click; the context menu set above covers the right click, so the
        // same menu opens either way.
        if (reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT doubleClicked();
        else if (reason == QSystemTrayIcon::Trigger)
            menu_->popup(QCursor::pos());
    });
    // First paint with empty text, so the icon starts as the bare square.
    repaintIcon();
}

QMenu* TextTrayIcon::contextMenu() const { return icon_->contextMenu(); }

void TextTrayIcon::setText(const QString& text)
{
    text_ = text;
    repaintIcon();
}

void TextTrayIcon::setHint(const QString& hint)
{
    hint_ = hint;
    updateToolTip();
}

void TextTrayIcon::setHintEnabled(bool enabled)
{
    hintEnabled_ = enabled;
    updateToolTip();
}

void TextTrayIcon::setVisible(bool visible) { icon_->setVisible(visible); }

QString TextTrayIcon::toolTip() const { return icon_->toolTip(); }

bool TextTrayIcon::isVisible() const { return icon_->isVisible(); }

// Tooltips take text that looks like markup as rich text; such a hint is given
// as rich text that spells it out, so the page's hint is shown as written.
void TextTrayIcon::updateToolTip()
{
    // Disabling clears only the shown tooltip; hint_ is kept, so enabling again restores it.
    const QString shown = hintEnabled_ ? hint_ : QString();
    icon_->setToolTip(Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal) : shown);
}

void TextTrayIcon::repaintIcon()
{
    // A till-green square with the short text in white across it.
    QPixmap picture(64, 64);
    // Transparent first, so the corners outside the rounded square stay see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x7a, 0x4d));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(picture.rect().adjusted(2, 2, -2, -2), 12, 12);
    if (!text_.isEmpty()) {
        QFont font = painter.font();
        font.setBold(true);
        // One or two characters are drawn at 34 pixels and longer text at 22, so "88" gets 34 and
        // "888" gets 22.
        font.setPixelSize(text_.size() <= 2 ? 34 : 22);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(picture.rect(), Qt::AlignCenter, text_);
    }
    painter.end();
    icon_->setIcon(QIcon(picture));
}
