#pragma once
// The input panel at the bottom of the main window: a large text box for codes
// and quantities with a hint beside it. Enter, text changes and the arrow and
// keypad-plus keys in the box run the page's scripts with the box's text.

#include <QObject>
#include <QString>
#include <string>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QWidget;
class ScriptBridge;
struct TerminalState;

class InputPanel : public QObject {
    Q_OBJECT
public:
    static constexpr int kTextBoxGrey = 153;

    InputPanel(QWidget* panel, QLineEdit* textBox, QLabel* hint, TerminalState& state, ScriptBridge& bridge,
               QObject* parent = nullptr);

    // Lays the panel out: the box on a black strip on the left, the hint on the rest.
    static void arrange(QWidget* panel, QLineEdit* textBox, QLabel* hint, QWidget* focusSink);

    QString text() const;
    std::string ansiText() const;
    void setText(const QString& text);  // a new text runs the change script
    void setHint(const QString& hint);
    void show();                        // and focus the box with its text selected
    void hide();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onKeyDown(QKeyEvent* event);  // true when the key was taken
    void Edit1KeyPress(QKeyEvent* event);
    void Edit1Change(const QString& text);
    void Edit1Enter();
    void Edit1Exit();
    void paintTextBox(bool focused);
    void runWithText(const std::string& ansiScript);

    QWidget* panel_;
    QLineEdit* textBox_;
    QLabel* hint_;
    TerminalState& state_;
    ScriptBridge& bridge_;
};
