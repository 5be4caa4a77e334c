// The market's texts: digests, the upload's form encoding, the signed market
// address, the choice a market page navigates to, and the names it may use.

#include "common/Codec.h"
#include "templates/MarketChoice.h"
#include "templates/MarketText.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using test_support::gbk;

TEST(MarketText, DigestsAndFormEncodingWorkOnCodePageBytes)
{
    // TextMd5Hex gives upper-case hex, as FileMd5Hex does.
    EXPECT_EQ(TextMd5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(TextMd5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // The expected digest is computed from the GBK bytes D0 A1 C6 B1, so TextMd5Hex hashes the
    // string's bytes as given, with no conversion.
    EXPECT_EQ(TextMd5Hex(gbk("小票")),
              QCryptographicHash::hash(QByteArray::fromHex("D0A1C6B1"), QCryptographicHash::Md5)
                  .toHex()
                  .toUpper()
                  .toStdString());
    // Form encoding keeps letters and !$'()*-._@ unchanged, turns a space into +, and
    // percent-encodes everything else in upper-case hex, including %, &, = and /.
    const struct {
        std::string text;
        std::string encoded;
    } cases[] = {
        {gbk("小票"), "%D0%A1%C6%B1"},  // the GBK bytes, not UTF-8
        {"a b", "a+b"},
        {"!$'()*-._@", "!$'()*-._@"},
        {"%", "%25"},
        {"a&b=c/d", "a%26b%3Dc%2Fd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpFormEncode(c.text), c.encoded) << c.text;
}

TEST(MarketText, TheAddressSortsItsParametersAndSignsThem)
{
    const std::string nonce = "0123456789ABCDEF0123456789ABCDEF";
    // The query lists its parameters in name order; the three given values fill user_key, mb_id
    // and mb_type in that order. The signature is TextMd5Hex of that query with &key= and the
    // secret appended, and it goes last.
    const std::string all = "mb_id=100&mb_type=ReportMachine&rndstr=" + nonce + "&user_key=K9&ver=1.1";
    EXPECT_EQ(MarketAddress("http://m/moban.asp", "secret", {"K9", "100", "ReportMachine"}, nonce),
              "http://m/moban.asp?" + all + "&sign=" + TextMd5Hex(all + "&key=secret"));
    // Empty values are left out, and the signature covers what is left.
    const std::string without = "mb_type=ReportMachine&rndstr=" + nonce + "&ver=1.1";
    // With an empty secret the signed text still ends in &key=.
    EXPECT_EQ(MarketAddress("http://m/moban.asp", "", {"", "", "ReportMachine"}, nonce),
              "http://m/moban.asp?" + without + "&sign=" + TextMd5Hex(without + "&key="));
    EXPECT_EQ(MarketNonce().size(), 32u);
    EXPECT_NE(MarketNonce(), MarketNonce());
}

TEST(MarketText, ReadsTheTemplateChoiceOfAMarketAddress)
{
    // mb becomes downloadAddress, mbbt becomes templateName with %20 decoded to a space, mrmb=1
    // sets makeDefault, and the percent-encoded UTF-8 of T_0 is held as GBK bytes.
    const auto choice = ReadMarketChoice(
        "qorv://moban/?mb=http://s/a.rmf&mbbt=B%20C&mrmb=1&VCL_0=Memo1&T_0=%E6%80%BB%E8%AE%A1");
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->downloadAddress, "http://s/a.rmf");
    EXPECT_EQ(choice->templateName, "B C");
    EXPECT_TRUE(choice->makeDefault);
    EXPECT_EQ(choice->value("vcl_0"), "Memo1") << "names compare without letter case";
    EXPECT_EQ(choice->value("T_0"), gbk("总计"));
    // All five pairs are kept as entries, the three read into fields included.
    EXPECT_EQ(choice->entries.size(), 5u);

    // %22 is the quote that opens the entry, so the & from %26 inside it belongs to the name and
    // separates nothing.
    const auto quoted = ReadMarketChoice("qorv://moban/?%22mbbt=x%26y%22&mrmb=2");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->templateName, "x&y") << "a quoted entry runs to its closing quote";
    EXPECT_FALSE(quoted->makeDefault) << "only \"1\" makes it the default";

    // Only the moban host yields a choice, while any qorv address counts as the market scheme.
    EXPECT_FALSE(ReadMarketChoice("qorv://other/?mb=x"));
    EXPECT_TRUE(IsMarketScheme("qorv://other/?mb=x"));
    EXPECT_FALSE(IsMarketScheme("http://s/moban.asp"));
}

TEST(MarketText, ATemplateNameStaysInItsFolder)
{
    for (const char* good : {"小票", "B C", "58小票", "a.b"})
        EXPECT_TRUE(IsSafeTemplateName(gbk(good))) << good;
    // Refused: empty, dot names, either kind of path separator, a drive colon, control characters
    // and a trailing "..".
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:x", "a\tb", "x..", "a\x01"})
        EXPECT_FALSE(IsSafeTemplateName(bad)) << bad;
}
