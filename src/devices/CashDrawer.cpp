/*
 * Sends the drawer-kick bytes as one raw job to the spooler's default destination.
 */
#include "devices/CashDrawer.h"

#include "platform/spooler/DefaultDestination.h"
#include "platform/spooler/RawJob.h"

#include <string_view>

bool OpenCashDrawer()
{
    static constexpr char kKick[] = {0x1B, 0x70, 0x00, char(0xFF), char(0xFF)};
    const std::string destination = spooler::DefaultDestination();
    if (destination.empty())
        return false;
    // The length is given because the bytes hold a zero.
    return spooler::printRaw(destination, "开钱箱", std::string_view(kKick, sizeof kKick));
}
