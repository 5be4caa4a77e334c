#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/ScriptEscape.h"
#include "doubles/ScriptLiteralReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using codec::ansiToUtf16;
using codec::utf16ToAnsi;

TEST(Codec, RoundTripsChineseThroughEveryForm)
{
    const QString text = QStringLiteral("收银台 ￥12.50 abc");
    const std::string gbk = utf16ToAnsi(text);
    EXPECT_EQ(gbk, std::string("\xca\xd5\xd2\xf8\xcc\xa8 \xa3\xa4"
                               "12.50 abc"));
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
        {QStringLiteral("a😀b"), "a?b"},        // a surrogate pair is one character
        {QStringLiteral("x\u0E01y"), "x?y"},   // Thai is not in GBK
        {QString(QChar(0xD800)) + "z", "?z"},  // a lone surrogate
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf16ToAnsi(c.input), c.expected) << c.input.toStdString();
    EXPECT_EQ(codec::utf8ToAnsi("a\xff"
                                "b"),
              "a?b");                                                    // broken UTF-8
    EXPECT_EQ(codec::utf8ToAnsi("\xf0\x9f\x98\x80!"), "?!");             // four-byte UTF-8
    EXPECT_EQ(ansiToUtf16(std::string("a\x81")), QStringLiteral("a?"));  // cut double-byte character
}

TEST(Codec, DecodingTurnsOnlyTheUnmappableCharacterIntoAQuestionMark)
{
    const struct {
        const char* sentence;
        std::string ansi;
        QString expected;
    } cases[] = {
        {"a lead byte before a line feed keeps the line feed", "\xad\x0a", QStringLiteral("?\n")},
        {"a lead byte before a quote keeps the quote", "\x81\x22", QStringLiteral("?\"")},
        {"a lead byte before CR LF keeps both", "\xca\xd5\x81\r\n", QStringLiteral("收?\r\n")},
        {"a lead byte before a digit keeps the digit",
         "\x81"
         "0x",
         QStringLiteral("?0x")},
        {"DEL is no trail byte", "\x81\x7f", QStringLiteral("?\x7f")},
        {"0xFF is no trail byte",
         "\x81\xff"
         "a",
         QStringLiteral("??a")},
        {"a pair the code page leaves unmapped is one character",
         "\xd7\xfa"
         "b",
         QStringLiteral("?b")},
        {"a lead byte ending the text", "a\x81", QStringLiteral("a?")},
        {"0x80 stands for the euro sign", "\x80", QStringLiteral("€")},
        {"a backslash trail byte belongs to its character", "\x95\x5c\"", QStringLiteral("昞\"")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ansiToUtf16(c.ansi), c.expected) << c.sentence;
        EXPECT_EQ(codec::ansiToUtf8(c.ansi), c.expected.toStdString()) << c.sentence;
    }
}

TEST(AnsiText, ReplaceAllNeverMatchesInsideADoubleByteCharacter)
{
    // "表" is 0xB1 0xED and "\" is 0x5C; "十" is 0xCA 0xAE. 0x5C appears as a trail byte in "\x95\x5c".
    const std::string withTrail5C = "\x95\x5c\\";
    EXPECT_EQ(ansi::ReplaceAll(withTrail5C, "\\", "\\\\"), "\x95\x5c\\\\");
    // "ab" must not match where "a" is the trail byte of a double-byte character.
    EXPECT_EQ(ansi::ReplaceAll("\x81"
                               "ab",
                               "ab", "X"),
              "\x81"
              "ab");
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
    // A stray lead byte does not swallow the quote after it: it is written as the "?" it decodes to.
    EXPECT_EQ(ansi::EscapeForScript("\x81\"x"), "?\\\"x");
}

TEST(AnsiText, EscapedTextDecodesToALiteralHoldingTheSameText)
{
    const struct {
        const char* sentence;
        std::string ansi;
    } cases[] = {
        {"a stray lead byte before a quote", "\x81\"x"},
        {"a stray lead byte before CR and LF", "\xad\r\n"},
        {"a stray lead byte before a line feed", "a\xfe\nb"},
        {"a stray lead byte before a backslash pairs with it", "\x81\\\""},
        {"a stray lead byte ending the text", "x\x81"},
        {"a backslash trail byte before a quote", "\x95\x5c\""},
        {"an unmappable pair before an escape", "\xd7\xfa\r"},
        {"plain text with every escape", "a\\\"b\r\n"},
        {"every character that can end a literal", "'`${x}\"\\\r\n</script>"},
        {"a trail byte that looks like a backtick", "\x81`"},
        {"a zero byte", std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        const std::string escaped = ansi::EscapeForScript(c.ansi);
        EXPECT_EQ(script_literal::valueOfQuoted(ansiToUtf16("\"" + escaped + "\""), '"'), ansiToUtf16(c.ansi))
            << c.sentence;
        // It decodes on its own: what follows it in a script stays as it is.
        EXPECT_EQ(ansiToUtf16(escaped + "x"), ansiToUtf16(escaped) + "x") << c.sentence;
        // Outside text for a page's template holds in any literal it chooses.
        const std::string forAny = script_escape::ansiForAnyLiteral(c.ansi);
        for (const char quote : {'"', '\'', '`'})
            EXPECT_EQ(script_literal::valueOfQuoted(ansiToUtf16(quote + forAny + quote), QChar(quote)),
                      ansiToUtf16(c.ansi))
                << c.sentence << " in " << quote;
        EXPECT_EQ(ansiToUtf16(forAny + "x"), ansiToUtf16(forAny) + "x") << c.sentence;
    }
}

TEST(ScriptEscape, TextKeepsTheLineSeparatorsItDecodesToInAnyLiteral)
{
    const QString text = QStringLiteral("a\u2028b\u2029c`${d}'\"\\");
    for (const char quote : {'"', '\'', '`'})
        EXPECT_EQ(script_literal::valueOfQuoted(quote + script_escape::forAnyLiteral(text) + quote, QChar(quote)), text)
            << quote;
}

TEST(ScriptEscape, CharactersThatCouldEndALiteralBecomeTheirFullWidthForms)
{
    EXPECT_EQ(ansiToUtf16(script_escape::ansiWithoutQuoteCharacters(
                  test_support::gbk("002-1:kind \"'`${x}\\\r\n</script> 收"))),
              QStringLiteral("002-1:kind ＂＇｀＄{x}＼  </script> 收"));
    // A stray lead byte cannot pair with the double-byte form after it.
    EXPECT_EQ(ansiToUtf16(script_escape::ansiWithoutQuoteCharacters("\x81\"")), QStringLiteral("?＂"));
}
