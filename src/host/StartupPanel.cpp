/*
 * Covers a client widget with a panel. The panel is itself the label with the waiting text, with a
 * red warning label at the top and a hint label at the bottom. A single-shot timer started in the
 * constructor swaps in the network-failure texts unless stopWaiting stops it first, and an event
 * filter on the client keeps the panel sized to it.
 */
#include "host/StartupPanel.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

StartupPanel::StartupPanel(QWidget* client, std::chrono::milliseconds timeout)
    : QLabel(QStringLiteral("系统启动中......"), client)
{
    setObjectName(QStringLiteral("startupPanel"));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("background: white;"));
    QFont panelFont(QStringLiteral("宋体"));
    panelFont.setPixelSize(12);
    setFont(panelFont);
    createLabels();
    createTimer(timeout);
    // Sized once here; each later client resize reaches eventFilter, which repeats this.
    setGeometry(client->rect());
    client->installEventFilter(this);
    // Puts the panel above the client's children created before it.
    raise();
}

void StartupPanel::createLabels()
{
    auto* layout = new QVBoxLayout(this);
    warning_ = new QLabel(this);
    warning_->setObjectName(QStringLiteral("startupWarning"));
    warning_->setAlignment(Qt::AlignCenter);
    warning_->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(warning_);
    layout->addStretch(1);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("startupHint"));
    hint_->setWordWrap(true);
    hint_->setStyleSheet(QStringLiteral("color: maroon;"));
    layout->addWidget(hint_);
}

void StartupPanel::createTimer(std::chrono::milliseconds timeout)
{
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(timeout);
    connect(timer_, &QTimer::timeout, this, &StartupPanel::showNetworkFailure);
    timer_->start();
}

void StartupPanel::setWarning(const QString& warning) { warning_->setText(warning); }
QString StartupPanel::warning() const { return warning_->text(); }
QString StartupPanel::hint() const { return hint_->text(); }
// True from construction until the timeout fires or stopWaiting is called.
bool StartupPanel::isWaiting() const { return timer_->isActive(); }
std::chrono::milliseconds StartupPanel::timeout() const { return timer_->intervalAsDuration(); }
void StartupPanel::stopWaiting() { timer_->stop(); }

bool StartupPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed; the base class decides whether the event goes on.
    return QLabel::eventFilter(watched, event);
}

// Replaces the panel's own text and the hint; any warning already set stays.
void StartupPanel::showNetworkFailure()
{
    setText(QStringLiteral("网络连接失败，请检查网络！"));
    hint_->setText(QStringLiteral(" 如果网络正常，请检查是否有系统防火墙或其他安全软件拦截"));
}
