#pragma once
// The input panel at the bottom of the main window: a large text box for codes
// and quantities with a hint beside it. Enter, text changes and the arrow and
// keypad-plus keys in the box go to the page's scripts (KeyScripts).

#include <QObject>
#include <QString>

class KeyScripts;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;

class InputPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kTextBoxGrey = 153;

    InputPanel(QWidget* panel, QLineEdit* textBox, QLabel* hint, KeyScripts& scripts, QObject* parent = nullptr);

    // Lays the panel out: the box on a black strip on the left, the hint on the rest.
    static void arrange(QWidget* panel, QLineEdit* textBox, QLabel* hint, QWidget* focusSink);

    QString text() const;
    void setText(const QString& text);  // a new text runs the change script
    void setHint(const QString& hint);
    void show();                        // and focus the box with its text selected
    void hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyTaken(const QKeyEvent* event);
    void paintTextBox(bool focused);

    QWidget* panel_;
    QLineEdit* textBox_;
    QLabel* hint_;
    KeyScripts& scripts_;
};
