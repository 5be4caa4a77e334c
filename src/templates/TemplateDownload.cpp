#include "templates/TemplateDownload.h"

#include "platform/http/FileDownload.h"
#include "report/TemplateFile.h"
#include "templates/MarketText.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>
#include <limits>

namespace {

int barValue(std::int64_t bytes) { return int(std::min<std::int64_t>(bytes, std::numeric_limits<int>::max())); }

// A template is a small file: a server that sends nothing for this long has failed.
constexpr long kSilenceLimitMs = 15000;

void runPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

bool isReportTemplate(const std::string& body)
{
    try {
        report::parseTemplate(QByteArray::fromStdString(body));
        return true;
    } catch (const std::exception&) {  // the engine's refusal, or a member of the wrong JSON type
        return false;
    }
}

}  // namespace

DownloadOutcome DownloadTemplate(const QString& address, const QString& path, QProgressBar& bar,
                                 const std::string& expectedMd5Hex, bool mustBeTemplate)
{
    http_fetch::GetOptions options;
    options.cookies = true;
    options.followRedirects = true;
    options.silenceLimitMs = kSilenceLimitMs;
    options.onBegin = [&bar](std::int64_t expected) {
        // An unknown size leaves the bar without a maximum; positions still move it.
        bar.setRange(0, expected > 0 ? barValue(expected) : 0);
        if (QWidget* window = bar.window())
            window->repaint();
    };
    options.onProgress = [&bar](std::int64_t received) {
        bar.setValue(barValue(received));
        runPendingEvents();
    };
    options.whileWaiting = runPendingEvents;
    bool digestDiffers = false;
    const auto isExpected = [&](const std::string& body) {
        digestDiffers = !expectedMd5Hex.empty() &&
                        QString::fromStdString(TextMd5Hex(body))
                                .compare(QString::fromStdString(expectedMd5Hex), Qt::CaseInsensitive) != 0;
        return !digestDiffers && (!mustBeTemplate || isReportTemplate(body));
    };
    if (http_fetch::downloadToFile(address.toStdString(), path, options, isExpected))
        return DownloadOutcome::Installed;
    return digestDiffers ? DownloadOutcome::DigestDiffers : DownloadOutcome::Failed;
}
