// Splitting command lines and making output line ends CR LF.

#include "platform/process/CaptureCommandOutput.h"
#include "platform/process/CommandLine.h"

#include <gtest/gtest.h>

// Blanks and tabs separate arguments. A double quote opens or closes a group that may be joined to
// the letters around it. A quote left open runs to the end of the line, and an empty or blank line
// gives no arguments.
TEST(CommandLine, BlanksSeparateAndDoubleQuotesGroup)
{
    using Args = std::vector<std::string>;
    const struct {
        const char* line;
        Args expected;
    } cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  prog   a\tb  ", {"prog", "a", "b"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"\"/opt/my prog/run\" x", {"/opt/my prog/run", "x"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog \"open", {"prog", "open"}},
        {"", {}},
        {"   ", {}},
    };
    // Each row's own line is streamed into the failure message, so a failing row shows the input
    // it split.
    for (const auto& c : cases)
        EXPECT_EQ(command_line::Split(c.line), c.expected) << c.line;
}

// Inside a group, two quotes in a row give one literal quote and keep the group open. For example,
// four quotes open a group, give one quote and close it, and a pair outside any group adds
// nothing. A backslash and a line break are kept as ordinary characters.
TEST(CommandLine, EmptyQuotesAndQuotedQuotes)
{
    using Args = std::vector<std::string>;
    const struct {
        const char* name;
        const char* line;
        Args expected;
    } cases[] = {
        {"empty quotes alone are an empty argument", "\"\"", {""}},
        {"two quotes inside a group are one literal quote", "prog \"\"\"x\"\"\"", {"prog", "\"x\""}},
        {"a quoted quote keeps the group going", "\"say \"\"hi\"\" now\"", {"say \"hi\" now"}},
        {"four quotes are one literal quote", "\"\"\"\"", {"\""}},
        {"three quotes open a group that starts with a quote", "\"\"\" x", {"\" x"}},
        {"empty quotes inside a word add nothing", "a\"\"b", {"ab"}},
        {"backslashes are ordinary characters", "a\\\"b c\" \\\\", {"a\\b c", "\\\\"}},
        {"a line break is no blank", "a\nb", {"a\nb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(command_line::Split(c.line), c.expected) << c.name;
}

// Every line, an unterminated last one included, ends in CR LF. A lone CR, a lone LF and a CR LF
// each count as one line end, so "a\r\r\nb\n\r" gives two ends after a and two after b. Empty
// input stays empty.
TEST(CaptureCommandOutput, LineEndsBecomeCrLfAfterEveryLine)
{
    const struct {
        const char* raw;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\n", "a\r\n"},
        {"a\r\n", "a\r\n"},
        {"a\rb", "a\r\nb\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
        {"a\r\r\nb\n\r", "a\r\n\r\nb\r\n\r\n"},
        {"\n", "\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(command_output::NormaliseLineEnds(c.raw), c.expected) << c.raw;
}
