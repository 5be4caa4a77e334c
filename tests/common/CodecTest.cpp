#include "common/AnsiText.h"
#include "common/Codec.h"

#include <gtest/gtest.h>

using codec::ansiToUtf16;
using codec::utf16ToAnsi;

TEST(Codec, RoundTripsChineseThroughEveryForm)
{
    const QString text = QStringLiteral("收银台 ￥12.50 abc");
    const std::string gbk = utf16ToAnsi(text);
    EXPECT_EQ(gbk, std::string("\xca\xd5\xd2\xf8\xcc\xa8 \xa3\xa4" "12.50 abc"));
    EXPECT_EQ(ansiToUtf16(gbk), text);
    EXPECT_EQ(codec::ansiToUtf8(gbk), text.toStdString());
    EXPECT_EQ(codec::utf8ToAnsi(text.toStdString()), gbk);
}

TEST(Codec, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    const struct {
        QString input;
        std::string expected;
    } cases[] = {
        {QStringLiteral("a😀b"), "a?b"},            // a surrogate pair is one character
        {QStringLiteral("x\u0E01y"), "x?y"},        // Thai is not in GBK
        {QString(QChar(0xD800)) + "z", "?z"},       // a lone surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16ToAnsi(c.input), c.expected) << c.input.toStdString();
    EXPECT_EQ(codec::utf8ToAnsi("a\xff" "b"), "a?b");          // broken UTF-8
    EXPECT_EQ(codec::utf8ToAnsi("\xf0\x9f\x98\x80!"), "?!");    // four-byte UTF-8
    EXPECT_EQ(ansiToUtf16(std::string("a\x81")), QStringLiteral("a?"));  // cut double-byte character
}

TEST(AnsiText, ReplaceAllNeverMatchesInsideADoubleByteCharacter)
{
    // "表" is 0xB1 0xED and "\" is 0x5C; "十" is 0xCA 0xAE. 0x5C appears as a trail byte in "\x95\x5c".
    const std::string withTrail5C = "\x95\x5c\\";
    EXPECT_EQ(ansi::ReplaceAll(withTrail5C, "\\", "\\\\"), "\x95\x5c\\\\");
    // "ab" must not match where "a" is the trail byte of a double-byte character.
    EXPECT_EQ(ansi::ReplaceAll("\x81" "ab", "ab", "X"), "\x81" "ab");
    // A pattern ending in a lead byte never ends inside a character.
    EXPECT_EQ(ansi::ReplaceAll("a\xb1\xed", "a\xb1", "X"), "a\xb1\xed");
    EXPECT_EQ(ansi::ReplaceAll("aabbaa", "aa", "a"), "abba");
    EXPECT_EQ(ansi::ReplaceAll("[val]+[val]", "[val]", "v[val]"), "v[val]+v[val]");  // no rescan
    EXPECT_EQ(ansi::ReplaceAll("abc", "", "X"), "abc");
}

TEST(AnsiText, EscapeForScriptDoublesBackslashesFirst)
{
    EXPECT_EQ(ansi::EscapeForScript("a\\\"b\r\n'\t"), "a\\\\\\\"b\\r\\n'\t");
    EXPECT_EQ(ansi::EscapeForScript("\x95\x5c"), "\x95\x5c");  // a trail byte is no backslash
    // A stray lead byte does not swallow the quote after it.
    EXPECT_EQ(ansi::EscapeForScript("\x81\"x"), "\x81\\\"x");
}
