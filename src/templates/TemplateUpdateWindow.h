#pragma once
// The small window that fetches a template again when the till's copy is
// missing or not the one the page expects: it shows the transfer's progress,
// keeps painting while the main thread waits on the network, and reports a
// failed download. One window serves one update.

#include "templates/TemplateDownload.h"

#include <QString>
#include <QWidget>
#include <string>

class Dialogs;
class QFrame;
class QLabel;
class QProgressBar;

class TemplateUpdateWindow : public QWidget {
    Q_OBJECT
public:
    explicit TemplateUpdateWindow(Dialogs& dialogs, QWidget* parent = nullptr);

    // What the print command does: show a window, update, close it.
    static DownloadOutcome updateTemplate(Dialogs& dialogs, const QString& address, const QString& path,
                                          const std::string& expectedMd5Hex = {});

    // Downloads address into path; when nothing usable arrived, says so in the
    // window and in a box (a file of another digest is left to the caller to
    // report). Closes the window either way.
    DownloadOutcome downloadAndReport(const QString& address, const QString& path,
                                      const std::string& expectedMd5Hex = {});
    // The download itself: the file is replaced only once the whole body is
    // in and has the digest expected, so a failed transfer leaves the old file
    // as it was.
    DownloadOutcome download(const QString& address, const QString& path, const std::string& expectedMd5Hex = {});

    QLabel* statusLabel() const { return statusLabel_; }
    QProgressBar* progressBar() const { return progressBar_; }

private:
    Dialogs& dialogs_;
    QFrame* downloadPanel_;
    QLabel* statusLabel_;
    QProgressBar* progressBar_;
};
