#pragma once
// The main window for tests: temporary folders, recorded boxes, and stand-ins
// for ending processes and the application.

#include "host/MainWindow.h"

#include <QString>
#include <QWidget>
#include <QTemporaryDir>
#include <memory>
#include <string>

class RecordingDialogs;

namespace test_support {

// Arguments are empty, the executable is "/opt/till/tillhost" and the registry
// store lives in the temporary folder; ending
// processes or the application does nothing unless a test sets its own.
MainWindow::Environment testWindowEnvironment(const QTemporaryDir& programDir, const QTemporaryDir& tempDir,
                                              std::shared_ptr<RecordingDialogs> dialogs);

// pos.ini beside the test program: the start address is a page under
// tests/fixtures, followed by more "key=value\r\n" lines of 系统设置 (UTF-8).
void writeStartPage(const QTemporaryDir& programDir, const QString& fixture, const std::string& moreUtf8Lines = {});

// Makes the window the X server's input focus and waits until Qt agrees. With
// no window manager, activateWindow alone is only a request that a busy Xvfb
// may answer late or not at all.
bool focusWindow(QWidget* window);

}  // namespace test_support
