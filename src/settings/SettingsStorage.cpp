#include "settings/SettingsStorage.h"

#include "platform/files/FileAccess.h"
#include "platform/files/RegularFile.h"

#include <QFile>
#include <QSaveFile>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace settings_storage {

namespace {

std::optional<struct stat> statusOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

// The new file takes the old one's mode by itself, but the writer as its owner
// and the writer's group. Root gives the owner and group back (a root run must
// not take the till user's settings from it); anyone else the group, where it
// is one of the writer's, so the till's group still reads the settings. A file
// made new gets the settings' mode, whatever the umask would leave others.
void takeOverAccess(int fd, const std::optional<struct stat>& old)
{
    if (!old) {
        ::fchmod(fd, file_access::kSettingsMode);
        return;
    }
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
        [[maybe_unused]] const int refused = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
    }
}

}  // namespace

FileBytes read(const QString& path)
{
    regular_file::Contents contents = regular_file::read(QFile::encodeName(path).toStdString());
    switch (contents.state) {
    case regular_file::Contents::State::Missing: return {FileBytes::State::Missing, {}};
    case regular_file::Contents::State::Read: return {FileBytes::State::Read, std::move(contents.bytes)};
    default: return {FileBytes::State::Unreadable, {}};
    }
}

// No writing in place when the folder takes no new file: a write cut off there
// (a kill, a full disk) would leave the settings truncated.
bool replace(const QString& path, const std::string& bytes)
{
    const std::optional<struct stat> old = statusOf(path);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    takeOverAccess(file.handle(), old);
    const auto size = static_cast<qint64>(bytes.size());
    return file.write(bytes.data(), size) == size && file.commit();
}

}  // namespace settings_storage
