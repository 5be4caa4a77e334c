/*
 * Posts a template file's bytes to the upload address and returns the service's answer. The user
 * key, the file id and the file's code-page name are form-encoded into the query. A file that
 * cannot be opened gives an empty string without any request.
 */
#include "templates/TemplateUpload.h"

#include "common/Codec.h"
#include "platform/http/HttpGet.h"
#include "platform/http/PostForm.h"
#include "templates/MarketText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

std::string UploadTemplate(const std::string& uploadAddress, const std::string& userKey, const std::string& fileId,
                           const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::string address = uploadAddress + "?user_key=" + HttpFormEncode(userKey) +
                                "&file_id=" + HttpFormEncode(fileId) +
                                "&file_name=" + HttpFormEncode(codec::utf16ToAnsi(QFileInfo(path).fileName()));
    // The designer waits for the answer: it repaints meanwhile, takes no input, and gives up after a while.
    http_fetch::PostOptions options;
    options.timeoutMs = http_fetch::kDefaultTimeoutMs;
    options.keepGoing = [] {
        // Runs queued events for up to 50 ms, skipping input, and always returns true, so the post
        // is never cancelled from here.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        return true;
    };
    return http_fetch::PostBody(address, file.readAll().toStdString(), "text/html", options);
}
