/*
 * Downloads one template behind a small window with a status label and a 0–100 progress bar.
 * updateTemplate builds a window on the stack, shows it and calls downloadAndReport. That method
 * reveals the panel, calls download, which passes the progress bar to DownloadTemplate with the
 * address, path and expected digest, and on Failed puts the failure text in the label and in an
 * information box. The window is closed whatever the outcome.
 */
#include "templates/TemplateUpdateWindow.h"

#include "platform/dialogs/Dialogs.h"
#include "templates/TemplateDownload.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const char* const kDownloading = "正在下载模板......";
const char* const kFailed = "下载失败,请检查网络是否异常！";

}  // namespace

TemplateUpdateWindow::TemplateUpdateWindow(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      downloadPanel_(new QFrame(this)),
      statusLabel_(new QLabel(QString::fromUtf8(kDownloading), downloadPanel_)),
      progressBar_(new QProgressBar(downloadPanel_))
{
    setWindowTitle(QString::fromUtf8("模版升级"));
    setFixedSize(445, 100);
    downloadPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    auto* panelLayout = new QVBoxLayout(downloadPanel_);
    panelLayout->addWidget(statusLabel_);
    panelLayout->addWidget(progressBar_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(downloadPanel_);
    // The panel stays hidden until downloadAndReport starts, so a window shown without a download
    // shows no empty progress bar.
    downloadPanel_->hide();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

DownloadOutcome TemplateUpdateWindow::updateTemplate(Dialogs& dialogs, const QString& address, const QString& path,
                                                     const std::string& expectedMd5Hex)
{
    // The window lives only for this call: downloadAndReport closes it before it is destroyed on
    // return.
    TemplateUpdateWindow window(dialogs);
    window.show();
    return window.downloadAndReport(address, path, expectedMd5Hex);
}

DownloadOutcome TemplateUpdateWindow::downloadAndReport(const QString& address, const QString& path,
                                                        const std::string& expectedMd5Hex)
{
    downloadPanel_->show();
    const DownloadOutcome outcome = download(address, path, expectedMd5Hex);
    // Every other outcome is returned without any message.
    if (outcome == DownloadOutcome::Failed) {
        statusLabel_->setText(QString::fromUtf8(kFailed));
        dialogs_.message(QString::fromUtf8(kFailed), QString::fromUtf8("系统提示"), Dialogs::Icon::Information);
    }
    close();
    return outcome;
}

DownloadOutcome TemplateUpdateWindow::download(const QString& address, const QString& path,
                                               const std::string& expectedMd5Hex)
{
    return DownloadTemplate(address, path, *progressBar_, expectedMd5Hex);
}
