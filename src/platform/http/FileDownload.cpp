#include "platform/http/FileDownload.h"

#include <QSaveFile>
#include <fcntl.h>

namespace http_fetch {

namespace {

// Every so many bytes written, the system is asked to start putting them on
// the disk, so the flush before the file takes the target's place waits for
// little more than the last of them.
constexpr qint64 kWriteBehindBytes = qint64(8) << 20;

void startWritingOut(const QSaveFile& file, qint64 from, qint64 to)
{
    ::sync_file_range(file.handle(), from, to - from, SYNC_FILE_RANGE_WRITE);
}

}  // namespace

bool downloadToFile(const std::string& address, const QString& path, const GetOptions& options, const BodyCheck& check)
{
    try {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        std::string checkedBody;  // kept only for the check
        qint64 written = 0;
        qint64 writtenOut = 0;
        GetOptions streaming = options;
        streaming.onBodyPiece = [&](const char* data, size_t size) {
            if (file.write(data, qint64(size)) != qint64(size))
                throw FetchError("the download could not be written");
            written += qint64(size);
            if (written - writtenOut >= kWriteBehindBytes) {
                startWritingOut(file, writtenOut, written);
                writtenOut = written;
            }
            if (check)
                checkedBody.append(data, size);
        };
        const GetResult answer = HttpGet(address, streaming);
        if (answer.status < 200 || answer.status >= 300)
            return false;
        if (check && !check(checkedBody))
            return false;
        return file.commit();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace http_fetch
