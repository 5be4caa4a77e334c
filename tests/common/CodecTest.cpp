#include "common/AnsiText.h"
#include "common/Codec.h"

#include <gtest/gtest.h>
#include <optional>

using codec::ansiToUtf16;
using codec::utf16ToAnsi;

namespace {

// What a script engine makes of `script` as one double-quoted string literal
// using the escapes EscapeForScript writes; nothing when a quote closes it early
// or it is not closed at its end.
std::optional<QString> literalValue(const QString& script)
{
    if (script.size() < 2 || !script.startsWith('"') || !script.endsWith('"'))
        return std::nullopt;
    QString value;
    for (qsizetype i = 1; i + 1 < script.size(); ++i) {
        const QChar c = script[i];
        if (c == '"')
            return std::nullopt;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (i + 2 >= script.size())
            return std::nullopt;  // the backslash would escape the closing quote
        const QChar next = script[++i];
        value += next == 'r' ? QChar('\r') : next == 'n' ? QChar('\n') : next;
    }
    return value;
}

}  // namespace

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
        {"a lead byte before a digit keeps the digit", "\x81" "0x", QStringLiteral("?0x")},
        {"DEL is no trail byte", "\x81\x7f", QStringLiteral("?\x7f")},
        {"0xFF is no trail byte", "\x81\xff" "a", QStringLiteral("??a")},
        {"a pair the code page leaves unmapped is one character", "\xd7\xfa" "b", QStringLiteral("?b")},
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
    };
    for (const auto& c : cases) {
        const std::string escaped = ansi::EscapeForScript(c.ansi);
        EXPECT_EQ(literalValue(ansiToUtf16("\"" + escaped + "\"")), ansiToUtf16(c.ansi)) << c.sentence;
        // It decodes on its own: what follows it in a script stays as it is.
        EXPECT_EQ(ansiToUtf16(escaped + "x"), ansiToUtf16(escaped) + "x") << c.sentence;
    }
}
