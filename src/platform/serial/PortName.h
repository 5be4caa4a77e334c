#pragma once
// Where a till's port name points. Pages name ports the way the tills they were
// written for do ("COM1", "COM2"); those map onto the standard serial devices,
// and any other name (/dev/ttyUSB0, a udev link, a path) is taken as it stands.

#include <QString>

namespace serial {

// "COMn" (any case, n from 1) is /dev/ttyS(n-1); anything else is returned unchanged.
QString devicePath(const QString& portName);

}  // namespace serial
