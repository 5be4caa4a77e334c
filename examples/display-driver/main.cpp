// display-driver: a customer-display driver for Linux tills, written against
// the host's copy-data messages (README, "Customer price display, scale and
// cash drawer"). It opens the window the host looks for (class "TForm1", title
// "客显驱动"), shows the amount of each message with its kind, and writes every
// message it takes to standard output as one line "message <hex bytes>".
// "ready" on standard output says the window can be found.

#include "common/Codec.h"
#include "platform/x11/CopyData.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

// The value of "key=" up to the line's end in a driver message.
QString valueOf(const QString& message, const QString& key)
{
    for (const QString& line : message.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return {};
}

void report(const QByteArray& bytes)
{
    std::printf("message %s\n", bytes.toHex().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // The host looks for the window class "TForm1": Qt names the class after the application.
    QApplication::setApplicationName(QStringLiteral("TForm1"));
    QApplication app(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("客显驱动"));
    auto* kind = new QLabel(QStringLiteral("—"));
    auto* amount = new QLabel(QStringLiteral("0.00"));
    amount->setStyleSheet(QStringLiteral("font: bold 48px monospace; color: #2a2; background: #000; padding: 8px"));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(kind);
    layout->addWidget(amount);
    window.resize(320, 140);
    window.show();

    copy_data::Receiver receiver(window.winId(), [&](const QByteArray& bytes, long) {
        report(bytes);
        const QString text = codec::ansiToUtf16(
            std::string_view(bytes.constData(), qstrnlen(bytes.constData(), bytes.size())));
        kind->setText(valueOf(text, QStringLiteral("leixing")));
        amount->setText(valueOf(text, QStringLiteral("Money_String")));
        return 0L;
    });
    app.installNativeEventFilter(&receiver);

    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
