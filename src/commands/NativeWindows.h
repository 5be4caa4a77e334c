#pragma once
// The main window's native windows, for the commands that deal with other
// programs' windows: the handle other programs know the host by, and the
// browser area a program is embedded in.

class NativeWindows {
public:
    virtual ~NativeWindows() = default;
    virtual unsigned long mainWindow() = 0;
    virtual unsigned long browserArea() = 0;
};
