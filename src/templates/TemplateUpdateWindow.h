#pragma once
// The small window that fetches a template again when the till's copy is
// missing or not the one the page expects: it shows the transfer's progress,
// keeps painting while the main thread waits on the network, and reports a
// failed download. One window serves one update.

#include <QString>
#include <QWidget>

class Dialogs;
class QFrame;
class QLabel;
class QProgressBar;

class TemplateUpdateWindow : public QWidget {
    Q_OBJECT
public:
    explicit TemplateUpdateWindow(Dialogs& dialogs, QWidget* parent = nullptr);

    // What the print command does: show a window, update, close it.
    static void updateTemplate(Dialogs& dialogs, const QString& address, const QString& path);

    // Downloads address into path; on failure says so in the window and in a
    // box. Closes the window either way.
    void downloadAndReport(const QString& address, const QString& path);
    // The download itself: the file is replaced only once the whole body is
    // in, so a failed transfer leaves the old file as it was.
    bool download(const QString& address, const QString& path);

    QLabel* statusLabel() const { return statusLabel_; }
    QProgressBar* progressBar() const { return progressBar_; }

private:
    Dialogs& dialogs_;
    QFrame* downloadPanel_;
    QLabel* statusLabel_;
    QProgressBar* progressBar_;
};
