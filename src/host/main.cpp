// The till host: one window with the shop's web application in it.

#include "common/Codec.h"
#include "common/LogCategories.h"
#include "settings/HostPaths.h"
#include "settings/SettingsFile.h"
#include "host/CommandLine.h"
#include "host/MainWindow.h"
#include "host/StartupLog.h"
#include "platform/browser/ArgumentVector.h"
#include "platform/browser/BrowserEngine.h"
#include "platform/logging/LogSink.h"
#include "templates/TemplateMarketWindow.h"
#include "report/ReportLanguage.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Answered before anything needs a display, a folder or a setting.
    if (const auto exitCode = command_line::answer(std::vector<std::string>(argv, argv + argc)))
        return *exitCode;

    // Other local users must not reach the folder holding the terminal number the
    // page trusts and the shop's cookies; the host does not run on one they can.
    try {
        host_paths::SystemTempFolder();
    } catch (const host_paths::TempFolderError& e) {
        std::fprintf(stderr, "tillhost: %s\n", e.what());
        return 1;
    }

    const std::string programFolder = host_paths::ProgramFolder();
    LogSink::Options logOptions;
    logOptions.filePath = codec::ansiToUtf8(programFolder) + "tillhost.log";
    logOptions.journal = LogSink::underSystemd();
    LogSink log(logOptions);
    LogSink::install(&log);

    // Chromium takes its switches once, when the engine starts, so the proxy is
    // read from pos.ini here, before anything else.
    const SettingsFile settings(programFolder + "pos.ini");
    const QString proxy = codec::ansiToUtf16(settings.readText(ANSI("系统设置"), ANSI("代理"), ""));
    ArgumentVector arguments(browser_engine::prepareArguments(ArgumentVector::of(argc, argv), proxy));

    TemplateMarketWindow::registerScheme();
    QApplication app(arguments.count(), arguments.values());
    QApplication::setApplicationName(QStringLiteral("tillhost"));
    QApplication::setQuitOnLastWindowClosed(false);  // the close sequence decides
    report::installQtChineseTranslation(app);        // Qt's own dialogs in the till's language
    startup_log::logStart(codec::ansiToUtf16(programFolder), log.destination());

    int exitCode = 0;
    {
        MainWindow form(MainWindow::Environment::forThisProcess());
        form.show();
        exitCode = app.exec();
    }
    qCInfo(lcHost) << "tillhost ends, exit code" << exitCode;
    return exitCode;
}
