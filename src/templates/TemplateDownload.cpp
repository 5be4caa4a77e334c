#include "templates/TemplateDownload.h"

#include "platform/http/FileDownload.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>
#include <limits>

namespace {

int barValue(std::int64_t bytes) { return int(std::min<std::int64_t>(bytes, std::numeric_limits<int>::max())); }

void runPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

}  // namespace

bool DownloadTemplate(const QString& address, const QString& path, QProgressBar& bar)
{
    http_fetch::GetOptions options;
    options.cookies = true;
    options.followRedirects = true;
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
    return http_fetch::DownloadToFile(address.toStdString(), path, options);
}
