#include "platform/http/FileDownload.h"

#include <QSaveFile>

namespace http_fetch {

bool downloadToFile(const std::string& address, const QString& path, const GetOptions& options, const BodyCheck& check)
{
    try {
        const GetResult answer = HttpGet(address, options);
        if (answer.status < 200 || answer.status >= 300)
            return false;
        if (check && !check(answer.body))
            return false;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (file.write(answer.body.data(), qint64(answer.body.size())) != qint64(answer.body.size()))
            return false;
        return file.commit();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace http_fetch
