// Test programs run inside a QApplication, so browser and window tests have
// an event loop; without a display they fall back to the offscreen platform.

#include "templates/TemplateMarketWindow.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0)  // Chromium refuses its sandbox to root
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    ::testing::InitGoogleTest(&argc, argv);
    TemplateMarketWindow::registerScheme();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tillhost-tests"));
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
