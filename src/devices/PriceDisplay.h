#pragma once
// The customer price display: an amount with the lamp of its kind, on the
// display's serial line or, when the display driver program is installed,
// through that program.

#include <QByteArray>
#include <functional>
#include <string>

namespace serial {
class SerialLine;
}

class PriceDisplay {
public:
    using DriverLink = std::function<bool(const QByteArray& text)>;

    // `ansiProgramFolder` is where the driver's file would lie; `driver` takes
    // the driver text (the real one is display_driver::SendToDisplayDriver).
    PriceDisplay(serial::SerialLine& line, std::string ansiProgramFolder, DriverLink driver);

    // Shows `ansiAmount` as `ansiType`. True when the frame was queued to an open
    // line; false in driver mode, on a closed line or when the port refused it.
    bool write(const std::string& ansiType, const std::string& ansiAmount);

private:
    serial::SerialLine& line_;
    std::string programFolder_;
    DriverLink driver_;
};
