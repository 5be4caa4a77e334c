// The texts the devices are sent and the page is given: amounts as the display
// shows them, port names, and the script one scale block becomes.

#include "devices/DisplayFrames.h"
#include "devices/ScaleCallback.h"
#include "platform/serial/PortName.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using test_support::gbk;

TEST(DisplayAmount, IsADecimalNumberWithTwoDecimalsAndZeroForAnythingElse)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"12.5", "12.50"},  {"", "0.00"},      {"-3", "-3.00"},    {"abc", "0.00"},
        {"0", "0.00"},      {" 7 ", "7.00"},   {"2.675", "2.68"},  {"-2.675", "-2.68"},
        {"1.005", "1.01"},  {"0.004", "0.00"}, {"-0.001", "0.00"}, {"1234567.891", "1234567.89"},
        {"1e3", "1000.00"}, {".5", "0.50"},    {"+4", "4.00"},     {"0x10", "0.00"},
        {"inf", "0.00"},    {"nan", "0.00"},   {"1,000", "0.00"},  {"12.5元", "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display_frames::amountText(gbk(c.given)), c.shown) << c.given;
}

TEST(PortName, ATillsComNameIsTheSerialDeviceBelowItAndAnyOtherNameStaysAsGiven)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM2", "/dev/ttyS1"},
        {"com10", "/dev/ttyS9"},
        {"COM0", "COM0"},
        {"COM", "COM"},
        {"COM1x", "COM1x"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"ttyACM0", "ttyACM0"},
        {"/dev/serial/by-id/usb-scale", "/dev/serial/by-id/usb-scale"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serial::devicePath(QString::fromUtf8(c.name)), QString::fromUtf8(c.path)) << c.name;
}

TEST(ScaleCallback, BlocksGoInEscapedAndEveryLineBreakOfTheScriptBecomesItsCode)
{
    const struct {
        const char* what;
        const char* templ;
        const char* block;
        const char* script;
    } cases[] = {
        {"weight with CR LF", "onWeight('[val]')", "  1.234kg\r\n", "onWeight('  1.234kg#13#10')"},
        {"template on two lines", "a('[val]');\r\nb()", "5", "a('5');#13#10b()"},
        {"every placeholder", "f('[val]','[val]')", "x", "f('x','x')"},
        {"quotes and backslash", "f('[val]')", "it's \"3\" \\", "f('it\\'s \\\"3\\\" \\\\')"},
        {"an attempt to end the literal", "f('[val]')", "');evil();('", "f('\\');evil();(\\'')"},
        {"Chinese", "f('[val]')", "重量", "f('重量')"},
        {"no placeholder", "refresh()", "1.0", "refresh()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scale_callback::script(gbk(c.templ), gbk(c.block)), gbk(c.script)) << c.what;
}

TEST(ScaleCallback, DoubleByteCharactersAreReadAsTheCodePageReadsThem)
{
    // A lead byte at the block's end would pair with the template's next byte, so it shows as "?".
    EXPECT_EQ(scale_callback::script("f('[val]')", "ab\x81"), "f('ab?')");
    // 0x81 0x5C is one character whose second byte is no backslash; the quote after it is.
    EXPECT_EQ(scale_callback::script("f(\"[val]\")", std::string("\x81\\\"", 3)), "f(\"\x81\\\\\"\")");
}
