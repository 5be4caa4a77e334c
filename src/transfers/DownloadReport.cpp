/*
 * Builds one qv_down call from a browser download's end time, received bytes, id, path and
 * address, each converted to the code page with backslashes turned into slashes.
 */
#include "transfers/DownloadReport.h"

#include "common/AnsiText.h"
#include "common/Codec.h"
#include "platform/browser/BrowserDownloads.h"

namespace {

std::string withSlashes(const QString& text) { return ansi::ReplaceAll(codec::utf16ToAnsi(text), "\\", "/"); }

std::string literalText(const QString& text) { return ansi::EscapeForScript(withSlashes(text)); }

}  // namespace

std::string downloadReportScript(const BrowserDownload& download)
{
    const QString endTime = download.endTime
                                ? download.endTime->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : QString();
    std::string script = "qv_down({end_time:\"";
    // The end time goes through withSlashes only, with no script escaping; its fixed numeric
    // format holds no quote.
    script += withSlashes(endTime);
    script += "\",ReceivedBytes:" + std::to_string(download.receivedBytes);
    script += ",id:" + std::to_string(download.id);
    script += ",FullPath:\"" + literalText(download.fullPath);
    // The address is written fully percent-encoded before it is escaped.
    script += "\",Url:\"" + literalText(download.url.toString(QUrl::FullyEncoded));
    script += "\"});";
    return script;
}
