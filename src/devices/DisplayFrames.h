#pragma once
// What the customer price display is sent for one amount: the serial frame
// (clear, lamp, amount) and the text for a display driver program.

#include <QByteArray>
#include <string>
#include <string_view>

namespace display_frames {

// The amount as the display shows it: a decimal number (0 when empty or no
// number) with two decimals, no grouping, a leading minus when negative.
std::string amountText(std::string_view ansiAmount);

// The lamp (1 to 4) of a type text ("单价", "总计", "收款", "找零"); 0 for any other.
int lampFor(std::string_view ansiType);

// 0x0C, then for a known type ESC "s" lamp ESC "QA" amount CR; 0x0C alone otherwise.
QByteArray serialFrame(std::string_view ansiType, std::string_view ansiAmount);

// "cmd=数据", "leixing=" type and "Money_String=" amount, each line ended by
// CR LF, in the code page, with a closing zero byte. Type and amount go as given.
QByteArray driverMessage(std::string_view ansiType, std::string_view ansiAmount);

}  // namespace display_frames
