#include "templates/TemplateUpload.h"

#include "common/Codec.h"
#include "platform/http/PostForm.h"
#include "templates/MarketText.h"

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
    return http_fetch::PostBody(address, file.readAll().toStdString(), "text/html", {});
}
