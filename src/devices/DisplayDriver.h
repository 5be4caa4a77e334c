#pragma once
// The customer-display driver program: when its file "kxwg.exe" lies in the
// host's folder, amounts go to its window ("客显驱动", class "TForm1") instead
// of the serial port.

#include <QByteArray>
#include <string>

namespace display_driver {

// Whether the driver's file is in `ansiProgramFolder` (code page, trailing separator).
bool isInstalled(const std::string& ansiProgramFolder);

// Hands the driver's window `text` (its zero byte included) as a copy-data
// message and waits, for a bounded time, until the driver has taken it. False
// when the driver's window is not there.
bool SendToDisplayDriver(const QByteArray& text);

}  // namespace display_driver
