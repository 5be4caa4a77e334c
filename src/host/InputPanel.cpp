#include "host/InputPanel.h"

#include "commands/terminal/KeyScripts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// The box's own keys: Left, Up, Right, Down and the keypad's plus, whatever the modifiers.
const char* textBoxKeyName(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: return "K_37";
    case Qt::Key_Up: return "K_38";
    case Qt::Key_Right: return "K_39";
    case Qt::Key_Down: return "K_40";
    case Qt::Key_Plus: return (event->modifiers() & Qt::KeypadModifier) ? "K_107" : nullptr;
    default: return nullptr;
    }
}

}  // namespace

InputPanel::InputPanel(QWidget* panel, QLineEdit* textBox, QLabel* hint, KeyScripts& scripts, QObject* parent)
    : QObject(parent), panel_(panel), textBox_(textBox), hint_(hint), scripts_(scripts)
{
    textBox_->installEventFilter(this);
    connect(textBox_, &QLineEdit::textChanged, this, [this] { scripts_.runChangeScript(); });
    paintTextBox(textBox_->hasFocus());
}

void InputPanel::arrange(QWidget* panel, QLineEdit* textBox, QLabel* hint, QWidget* focusSink)
{
    delete panel->layout();
    panel->setFixedHeight(48);
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("#inputPanelArea { background: black; }"));

    auto* boxArea = new QWidget(panel);
    boxArea->setFixedWidth(200);
    boxArea->setAutoFillBackground(true);
    QPalette black = boxArea->palette();
    black.setColor(QPalette::Window, Qt::black);
    boxArea->setPalette(black);
    textBox->setParent(boxArea);
    textBox->setGeometry(8, 6, 181, 35);
    textBox->setFrame(false);
    QFont boxFont = textBox->font();
    boxFont.setPixelSize(24);
    textBox->setFont(boxFont);

    hint->setParent(panel);
    // The page's hint is shown as written; a "<" in it is no markup.
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    // A long hint is cut at the panel's edge; it never widens the window.
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    hint->setMinimumSize(0, 0);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint->setStyleSheet(QStringLiteral("color: yellow; background: black;"));
    QFont hintFont = hint->font();
    hintFont.setPixelSize(19);
    hint->setFont(hintFont);

    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(boxArea);
    layout->addWidget(hint, 1);
    if (focusSink) {
        focusSink->setParent(panel);
        layout->addWidget(focusSink);
    }
}

QString InputPanel::text() const { return textBox_->text(); }
void InputPanel::setText(const QString& text) { textBox_->setText(text); }
void InputPanel::setHint(const QString& hint) { hint_->setText(hint); }

void InputPanel::show()
{
    panel_->show();
    textBox_->setFocus(Qt::OtherFocusReason);
    textBox_->selectAll();
}

void InputPanel::hide() { panel_->hide(); }

bool InputPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == textBox_) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (keyTaken(static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::FocusIn: paintTextBox(true); break;
        case QEvent::FocusOut: paintTextBox(false); break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// A bound script takes the box's own keys; Enter runs the Enter script and still reaches the box.
bool InputPanel::keyTaken(const QKeyEvent* event)
{
    if (const char* name = textBoxKeyName(event))
        return scripts_.runTextBoxKey(name);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        scripts_.runEnterScript();
    return false;
}

void InputPanel::paintTextBox(bool focused)
{
    const QColor colour = focused ? QColor(Qt::white) : QColor(kTextBoxGrey, kTextBoxGrey, kTextBoxGrey);
    QPalette palette = textBox_->palette();
    palette.setColor(QPalette::Base, colour);
    textBox_->setPalette(palette);
}
