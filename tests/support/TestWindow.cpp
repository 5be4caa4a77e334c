/*
 * Builds the main window's test environment from two temporary folders, writes a pos.ini whose
 * start address is a fixture page, and forces X input focus onto a window. The environment and the
 * start page share programDir: writeStartPage puts pos.ini in the folder that
 * testWindowEnvironment names as the program folder, so a test passes the same directory to both.
 */
#include "support/TestWindow.h"

#include "doubles/RecordingDialogs.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QUrl>

namespace test_support {

MainWindow::Environment testWindowEnvironment(const QTemporaryDir& programDir, const QTemporaryDir& tempDir,
                                              std::shared_ptr<RecordingDialogs> dialogs)
{
    MainWindow::Environment env;
    env.programFolder = programDir.path().toStdString() + "/";
    env.tempFolder = tempDir.path().toStdString() + "/";
    env.executablePath = "/opt/till/tillhost";
    env.arguments = {"", "", "", ""};
    env.dialogs = std::move(dialogs);
    env.killProcesses = [](const std::string&) {};
    env.quitApplication = [] {};
    env.registryStorePath = tempDir.filePath("registry.db").toStdString();  // never the till's own
    return env;
}

void writeStartPage(const QTemporaryDir& programDir, const QString& fixture, const std::string& moreUtf8Lines)
{
    const std::string url = QUrl::fromLocalFile(fixturePath(fixture)).toString().toStdString();
    // The section header and the extra lines go through gbk, while the URL is appended as the
    // UTF-8 bytes that toStdString gives.
    writeFile(programDir.filePath("pos.ini"),
              QByteArray::fromStdString(gbk("[系统设置]\r\nurl=\"") + url + "\"\r\n" + gbk(moreUtf8Lines.c_str())));
}

bool focusWindow(QWidget* window)
{
    // Up to three rounds of at most five seconds each, so a window that never takes focus makes
    // this return false after about fifteen seconds plus the xdotool runs.
    for (int attempt = 0; attempt < 3; ++attempt) {
        window->activateWindow();
        QProcess::execute("xdotool", {"windowfocus", "--sync", QString::number(window->winId())});
        if (waitUntil([&] { return window->isActiveWindow(); }, std::chrono::seconds(5)))
            return true;
    }
    return false;
}

}  // namespace test_support
