// A browser started the way the host starts its own: the proxy setting given
// as the first argument goes through the host's preparation of Chromium's
// switches. Loads the address given as the second argument, prints
// "loaded=1" or "loaded=0" and ends.

#include "platform/browser/ArgumentVector.h"
#include "platform/browser/BrowserEngine.h"

#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ArgumentVector arguments(
        browser_engine::prepareArguments({QString::fromLocal8Bit(argv[0])}, QString::fromUtf8(argv[1])));
    QApplication app(arguments.count(), arguments.values());
    QWebEnginePage page;
    QObject::connect(&page, &QWebEnginePage::loadFinished, [](bool ok) {
        std::printf("loaded=%d\n", ok ? 1 : 0);
        std::fflush(stdout);
        QApplication::exit(0);
    });
    page.load(QUrl(QString::fromUtf8(argv[2])));
    return app.exec();
}
