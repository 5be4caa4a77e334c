// The till host: one window with the shop's web application in it.

#include "common/Codec.h"
#include "settings/HostPaths.h"
#include "settings/SettingsFile.h"
#include "host/MainWindow.h"
#include "platform/browser/ArgumentVector.h"
#include "platform/browser/BrowserEngine.h"
#include "templates/TemplateMarketWindow.h"
#include "report/ReportLanguage.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Other local users must not reach the folder holding the terminal number the
    // page trusts and the shop's cookies; the host does not run on one they can.
    try {
        host_paths::SystemTempFolder();
    } catch (const host_paths::TempFolderError& e) {
        std::fprintf(stderr, "tillhost: %s\n", e.what());
        return 1;
    }

    // Chromium takes its switches once, when the engine starts, so the proxy is
    // read from pos.ini here, before anything else.
    const SettingsFile settings(host_paths::ProgramFolder() + "pos.ini");
    const QString proxy = codec::ansiToUtf16(settings.ReadText(ANSI("系统设置"), ANSI("代理"), ""));
    ArgumentVector arguments(browser_engine::prepareArguments(ArgumentVector::of(argc, argv), proxy));

    TemplateMarketWindow::registerScheme();
    QApplication app(arguments.count(), arguments.values());
    QApplication::setApplicationName(QStringLiteral("tillhost"));
    QApplication::setQuitOnLastWindowClosed(false);  // the close sequence decides
    report::installQtChineseTranslation(app);  // Qt's own dialogs in the till's language

    MainWindow form(MainWindow::Environment::forThisProcess());
    form.show();
    return app.exec();
}
