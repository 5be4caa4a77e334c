#pragma once
// The downloads the browser starts for the page (a link or a navigation to a
// file). Each goes on under the name the server suggests once the save dialog
// has said where; cancelling the dialog cancels the download. Every change of
// every download is reported, whatever its state.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWebEngineDownloadRequest;
class QWebEngineProfile;
class SaveFileDialog;

// One download as it stands at a change.
struct BrowserDownload {
    quint32 id = 0;  // the browser's, unique in the process
    qint64 receivedBytes = 0;
    QString fullPath;  // where it is written
    QUrl url;
    std::optional<QDateTime> endTime;  // local time it finished, was cancelled or broke off
};

class BrowserDownloads : public QObject {
    Q_OBJECT
public:
    using UpdateHandler = std::function<void(const BrowserDownload& download)>;

    BrowserDownloads(QWebEngineProfile* profile, SaveFileDialog& saveDialog, QObject* parent = nullptr);

    void setUpdateHandler(UpdateHandler handler) { updateHandler_ = std::move(handler); }

private:
    void start(QWebEngineDownloadRequest* request);
    void report(QWebEngineDownloadRequest* request);

    SaveFileDialog& saveDialog_;
    UpdateHandler updateHandler_;
};
