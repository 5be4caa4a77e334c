#include "settings/SettingsStorage.h"

#include "platform/files/RegularFile.h"

#include <QFile>
#include <QSaveFile>

namespace settings_storage {

FileBytes read(const QString& path)
{
    regular_file::Contents contents = regular_file::read(QFile::encodeName(path).toStdString());
    switch (contents.state) {
    case regular_file::Contents::State::Missing:
        return {FileBytes::State::Missing, {}};
    case regular_file::Contents::State::Read:
        return {FileBytes::State::Read, std::move(contents.bytes)};
    default:
        return {FileBytes::State::Unreadable, {}};
    }
}

// No writing in place when the folder takes no new file: a write cut off there
// (a kill, a full disk) would leave the settings truncated.
bool replace(const QString& path, const std::string& bytes)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    const auto size = static_cast<qint64>(bytes.size());
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size && file.commit();
}

}  // namespace settings_storage
