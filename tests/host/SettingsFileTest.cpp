/*
 * Tests SettingsFile against files written in a temporary directory. It checks reading text,
 * integers and switches by the file's rules, writing that creates the file, section and key, and
 * the error a refused write throws. Section and key names match without case, blanks and a matched
 * pair of quotes are dropped, values are cut at 2047 characters, the first duplicate wins, and
 * anything missing yields the default. Each read goes back to the file, so a change made by
 * another program is seen at once.
 */
#include "host/SettingsFile.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using test_support::gbk;

namespace {

// Gives each test its own pos.ini in a fresh temporary directory, removed with it.
struct Fixture {
    QTemporaryDir dir;
    std::string path() const { return dir.filePath("pos.ini").toStdString(); }
    void write(const std::string& content) { test_support::writeFile(dir.filePath("pos.ini"), QByteArray::fromStdString(content)); }
    std::string content() const { return test_support::readFile(dir.filePath("pos.ini")).toStdString(); }
};

}  // namespace

TEST(SettingsFile, ReadsValuesByTheFileRules)
{
    Fixture f;
    // A 3000-character value reads back as its first 2047 characters.
    const std::string longValue(3000, 'x');
    f.write(gbk("[系统设置]\r\n") + "url = \"http://shop/pos\" \r\n" + "Quoted='a b'\r\nHalf=\"abc\r\nEmpty=\r\n"
            "Long=" + longValue + "\r\n[Other]\r\nurl=second\r\n[sys]\r\nKey=first\r\nkey=dup\r\n[SYS]\r\nkey=later\r\n");
    SettingsFile s(f.path());
    const struct {
        std::string section, key, expected;
    } cases[] = {
        {gbk("系统设置"), "url", "http://shop/pos"},  // blanks and quotes dropped
        {gbk("系统设置"), "URL", "http://shop/pos"},  // key case ignored
        {gbk("系统设置"), "quoted", "a b"},
        {gbk("系统设置"), "Half", "\"abc"},           // one quote is no pair
        {gbk("系统设置"), "Empty", ""},
        {gbk("系统设置"), "Long", std::string(2047, 'x')},
        {"other", "url", "second"},
        {"Sys", "KEY", "first"},                      // the first of duplicates wins
        {"missing", "url", "default"},
        {gbk("系统设置"), "missing", "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.ReadText(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(SettingsFile(f.dir.filePath("none.ini").toStdString()).ReadText("a", "b", "d"), "d");
}

TEST(SettingsFile, ReadsIntegersAndSwitches)
{
    const struct {
        std::string value;
        int integer;
        bool on;
    } cases[] = {
        {"1", 1, true}, {"-1", -1, true}, {"0x1", 1, true}, {"0X1f", 31, true}, {"0", 0, false},
        {"true", 99, false}, {"", 99, false}, {"0x", 99, false}, {"+7", 7, true}, {"12a", 99, false},
        {"0xFFFFFFFF", -1, true}, {"99999999999", 99, false},
    };
    Fixture f;
    for (const auto& c : cases) {
        f.write(gbk("[系统设置]\r\n调试模式=") + c.value + "\r\n");
        SettingsFile s(f.path());
        EXPECT_EQ(s.ReadInteger(gbk("系统设置"), gbk("调试模式"), 99), c.integer) << c.value;
        EXPECT_EQ(s.ReadBool(gbk("系统设置"), gbk("调试模式"), false), c.on) << c.value;
    }
}

TEST(SettingsFile, WritesCreateFileSectionAndKeyAndAreSeenAtOnce)
{
    Fixture f;
    SettingsFile s(f.path());
    s.WriteText(gbk("终端设置"), gbk("终端号"), "007");
    EXPECT_EQ(f.content(), gbk("[终端设置]\r\n终端号=007\r\n"));
    s.WriteText("Other", "a", "1");
    s.WriteText(gbk("终端设置"), "second", "2");
    s.WriteText(gbk("终端设置"), gbk("终端号"), "008");
    // A key is rewritten in place, a new key goes to the end of its section, and a new section
    // follows a blank line.
    EXPECT_EQ(f.content(), gbk("[终端设置]\r\n终端号=008\r\nsecond=2\r\n\r\n[Other]\r\na=1\r\n"));
    // Another program's change is seen by the next read.
    f.write("[Other]\r\na=changed\r\n");
    EXPECT_EQ(s.ReadText("other", "A", ""), "changed");
}

TEST(SettingsFile, RefusedWriteNamesTheFile)
{
    // The directory under /proc cannot be created, so the write fails and throws.
    SettingsFile s("/proc/no-such-dir/pos.ini");
    try {
        s.WriteText("a", "b", "c");
        FAIL() << "write should fail";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), gbk("写 /proc/no-such-dir/pos.ini 失败"));
    }
}
