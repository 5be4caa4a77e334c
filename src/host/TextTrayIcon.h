#pragma once
// A notification-area icon that can draw a short text over its picture. Its
// menu opens on a left click as well as on a right click.

#include <QObject>
#include <QString>

class QMenu;
class QSystemTrayIcon;

class TextTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TextTrayIcon(QMenu* menu, QObject* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    void setHint(const QString& hint);
    QString hint() const { return hint_; }
    void setHintEnabled(bool enabled);
    bool hintEnabled() const { return hintEnabled_; }
    QString toolTip() const;  // as handed to the notification area
    void setVisible(bool visible);
    bool isVisible() const;
    // The menu the notification area opens on the icon.
    QMenu* contextMenu() const;

Q_SIGNALS:
    void doubleClicked();

private:
    void repaintIcon();
    void updateToolTip();

    QSystemTrayIcon* icon_;
    QMenu* menu_;
    QString text_;
    QString hint_;
    bool hintEnabled_ = true;
};
