#pragma once
// The input panel at the bottom of the main window: a large text box for codes
// and quantities with a hint beside it. Enter, text changes and the arrow and
// keypad-plus keys in the box go to the page's scripts (KeyScripts).

#include <QString>
#include <QWidget>

class KeyScripts;
class QKeyEvent;
class QLabel;
class QLineEdit;

class InputPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTextBoxGrey = 153;

    // Hidden until the page shows it.
    InputPanel(KeyScripts& scripts, QWidget* parent);

    QString text() const;
    void setText(const QString& text);  // a new text runs the change script
    QString hint() const;
    void setHint(const QString& hint);
    void showWithTextSelected();  // and focus the box
    // Keeps the window's keys arriving when the browser takes the focus; while
    // the panel is hidden the browser keeps it.
    void takeFocusFromBrowser();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createTextBox();
    void createHint();
    void arrange();
    bool keyTaken(const QKeyEvent* event);
    void paintTextBox(bool focused);

    KeyScripts& scripts_;
    QWidget* boxArea_ = nullptr;
    QLineEdit* textBox_ = nullptr;
    QLabel* hint_ = nullptr;
    QLineEdit* focusSink_ = nullptr;
};
