/*
 * Detects the display driver by its file in the program folder and passes text to its window,
 * found by class and title, with a 2000 ms reply limit.
 */
#include "devices/DisplayDriver.h"

#include "common/Codec.h"
#include "platform/x11/CopyData.h"

#include <QFileInfo>

namespace display_driver {

namespace {

constexpr std::chrono::milliseconds kReplyLimit{2000};

}  // namespace

bool isInstalled(const std::string& ansiProgramFolder)
{
    const QFileInfo driver(codec::ansiToUtf16(ansiProgramFolder) + QStringLiteral("kxwg.exe"));
    // A folder of that name does not count.
    return driver.exists() && !driver.isDir();
}

bool SendToDisplayDriver(const QByteArray& text)
{
    return copy_data::sendToWindow(QByteArrayLiteral("TForm1"), QStringLiteral("客显驱动"), text, kReplyLimit);
}

}  // namespace display_driver
