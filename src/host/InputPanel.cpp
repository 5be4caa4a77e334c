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

InputPanel::InputPanel(KeyScripts& scripts, QWidget* parent) : QWidget(parent), scripts_(scripts)
{
    setObjectName(QStringLiteral("inputPanelArea"));
    setFixedHeight(48);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("#inputPanelArea { background: black; }"));
    createTextBox();
    createHint();
    focusSink_ = new QLineEdit(this);
    focusSink_->setObjectName(QStringLiteral("focusSink"));
    focusSink_->setFrame(false);
    focusSink_->setFixedWidth(1);
    arrange();
    hide();
}

// The box sits on a black strip on the left.
void InputPanel::createTextBox()
{
    boxArea_ = new QWidget(this);
    boxArea_->setFixedWidth(200);
    boxArea_->setAutoFillBackground(true);
    QPalette black = boxArea_->palette();
    black.setColor(QPalette::Window, Qt::black);
    boxArea_->setPalette(black);
    textBox_ = new QLineEdit(boxArea_);
    textBox_->setObjectName(QStringLiteral("inputBox"));
    textBox_->setGeometry(8, 6, 181, 35);
    textBox_->setFrame(false);
    QFont boxFont = textBox_->font();
    boxFont.setPixelSize(24);
    textBox_->setFont(boxFont);
    textBox_->installEventFilter(this);
    connect(textBox_, &QLineEdit::textChanged, this, [this] { scripts_.runChangeScript(); });
    paintTextBox(textBox_->hasFocus());
}

void InputPanel::createHint()
{
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("hintLabel"));
    // The page's hint is shown as written; a "<" in it is no markup.
    hint_->setTextFormat(Qt::PlainText);
    hint_->setWordWrap(true);
    // A long hint is cut at the panel's edge; it never widens the window.
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    hint_->setMinimumSize(0, 0);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint_->setStyleSheet(QStringLiteral("color: yellow; background: black;"));
    QFont hintFont = hint_->font();
    hintFont.setPixelSize(19);
    hint_->setFont(hintFont);
}

// The box on the left, the hint on the rest, the one-pixel focus sink last.
void InputPanel::arrange()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(boxArea_);
    layout->addWidget(hint_, 1);
    layout->addWidget(focusSink_);
}

QString InputPanel::text() const { return textBox_->text(); }
void InputPanel::setText(const QString& text) { textBox_->setText(text); }
QString InputPanel::hint() const { return hint_->text(); }
void InputPanel::setHint(const QString& hint) { hint_->setText(hint); }

void InputPanel::showWithTextSelected()
{
    show();
    textBox_->setFocus(Qt::OtherFocusReason);
    textBox_->selectAll();
}

void InputPanel::takeFocusFromBrowser()
{
    if (isVisibleTo(window()) && window()->isVisible())
        focusSink_->setFocus();
}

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
    return QWidget::eventFilter(watched, event);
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
