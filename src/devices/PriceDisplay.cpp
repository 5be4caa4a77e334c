#include "devices/PriceDisplay.h"

#include "devices/DisplayDriver.h"
#include "devices/DisplayFrames.h"
#include "platform/serial/SerialLine.h"

PriceDisplay::PriceDisplay(serial::SerialLine& line, std::string ansiProgramFolder, DriverLink driver)
    : line_(line), programFolder_(std::move(ansiProgramFolder)), driver_(std::move(driver))
{
}

// Driver mode is decided anew for every amount, so installing or removing the
// driver needs no restart.
bool PriceDisplay::write(const std::string& ansiType, const std::string& ansiAmount)
{
    if (display_driver::isInstalled(programFolder_)) {
        if (driver_)
            driver_(display_frames::driverMessage(ansiType, ansiAmount));
        return false;
    }
    return line_.write(display_frames::serialFrame(ansiType, ansiAmount));
}
