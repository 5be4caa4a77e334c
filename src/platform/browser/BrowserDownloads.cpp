/*
 * Handles each download the profile requests. It asks the save dialog for a path, points the
 * request there and accepts it, then reports the download to the update handler on every
 * byte-count or state change. The end time is kept on the request as a dynamic property, set the
 * first time a report sees an ended state.
 */
#include "platform/browser/BrowserDownloads.h"

#include "platform/dialogs/SaveFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace {

// Qt keeps no end time, so the host notes the moment a download ends on the request itself.
const char* const kEndTime = "tillEndTime";

bool hasEnded(QWebEngineDownloadRequest::DownloadState state)
{
    return state == QWebEngineDownloadRequest::DownloadCompleted ||
           state == QWebEngineDownloadRequest::DownloadCancelled ||
           state == QWebEngineDownloadRequest::DownloadInterrupted;
}

}  // namespace

BrowserDownloads::BrowserDownloads(QWebEngineProfile* profile, SaveFileDialog& saveDialog, QObject* parent)
    : QObject(parent), saveDialog_(saveDialog)
{
    connect(profile, &QWebEngineProfile::downloadRequested, this, &BrowserDownloads::start);
}

void BrowserDownloads::start(QWebEngineDownloadRequest* request)
{
    // The dialog starts from the folder and file name the browser proposes.
    const QString suggested = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
    const std::optional<QString> chosen = saveDialog_.choosePath(suggested);
    if (!chosen) {
        // A refused dialog still leads to one report, made after the request is cancelled.
        request->cancel();
        report(request);
        return;
    }
    const QFileInfo target(*chosen);
    request->setDownloadDirectory(target.absolutePath());
    request->setDownloadFileName(target.fileName());
    // Both connections use this object as their context, so they end when it is destroyed.
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, [this, request] { report(request); });
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, [this, request] { report(request); });
    request->accept();
    report(request);
}

void BrowserDownloads::report(QWebEngineDownloadRequest* request)
{
    // The end time is set only once, so later reports of an ended download keep the first time.
    if (hasEnded(request->state()) && !request->property(kEndTime).isValid())
        request->setProperty(kEndTime, QDateTime::currentDateTime());
    BrowserDownload download;
    download.id = request->id();
    download.receivedBytes = request->receivedBytes();
    download.fullPath = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
    download.url = request->url();
    if (const QVariant ended = request->property(kEndTime); ended.isValid())
        download.endTime = ended.toDateTime();
    // Without a handler the report is dropped, but the end time has already been recorded.
    if (updateHandler_)
        updateHandler_(download);
}
