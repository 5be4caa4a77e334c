// "读取文件" and "写入文件" on real files in a temporary folder.

#include "support/DeliveredValue.h"
#include "bridge/ScriptBridge.h"
#include "commands/files/FileCommands.h"
#include "common/Codec.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

using test_support::gbk;
using test_support::readFile;
using test_support::writeFile;

namespace {

// Commands run through a real ScriptBridge on a recording target, so each answer is read back from
// the scripts it produced.
class FileCommandsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    FileCommands commands{bridge};
    // The folder at the start, restored after each test because one test changes the current
    // folder.
    QString startFolder = QDir::currentPath();

    void TearDown() override { QDir::setCurrent(startFolder); }

    // Paths reach the commands in the code page, as the message lines carry them.
    std::string path(const QString& name) const { return codec::utf16ToAnsi(dir.filePath(name)); }

    // Clears the recorded scripts first so only this command's delivery is read; "<no delivery>"
    // marks a command that answered nothing.
    QString send(void (FileCommands::*command)(const ConsoleMessage&), const std::string& lines)
    {
        target.scripts.clear();
        (commands.*command)(ConsoleMessage{lines});
        const auto d = delivered::read(target.scripts);
        return d ? d->value : QStringLiteral("<no delivery>");
    }
    QString read(const std::string& file)
    {
        // Message lines are joined by CR LF and end with the return callback that receives the
        // value.
        return send(&FileCommands::readFile,
                    "cmd=" + gbk("读取文件") + "\r\nfile=" + file + "\r\nreturn=got([val])\r\n");
    }
    QString write(const std::string& file, const std::string& content)
    {
        return send(&FileCommands::writeFile, "cmd=" + gbk("写入文件") + "\r\nfile=" + file + "\r\ncontent=" + content +
                                                  "\r\nreturn=got([val])\r\n");
    }
};

}  // namespace

TEST_F(FileCommandsTest, WriteNeverOverwritesAndReadGivesTheBytesBack)
{
    // A second write to the same file is refused and leaves the first content in place.
    EXPECT_EQ(write(path("a.txt"), gbk("第一次")), QStringLiteral("success"));
    EXPECT_EQ(write(path("a.txt"), "second"), QStringLiteral("file already exists"));
    EXPECT_EQ(readFile(dir.filePath("a.txt")), QByteArray::fromStdString(gbk("第一次")));  // code-page bytes, no BOM
    EXPECT_EQ(read(path("a.txt")), QStringLiteral("第一次"));
}

TEST_F(FileCommandsTest, LineBreakCodesInContentBecomeLineBreaks)
{
    // Each #13#10 in content becomes CR LF in the file.
    EXPECT_EQ(write(path("lines.txt"), "a#13#10b"), QStringLiteral("success"));
    EXPECT_EQ(readFile(dir.filePath("lines.txt")), QByteArray("a\r\nb"));
    EXPECT_EQ(read(path("lines.txt")), QStringLiteral("a\r\nb"));  // read back as real line breaks
}

TEST_F(FileCommandsTest, ReadEdgeCases)
{
    ASSERT_TRUE(writeFile(dir.filePath("empty.txt"), QByteArray()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // An empty file is delivered as an empty value, not as "file does not exist".
    EXPECT_EQ(read(path("empty.txt")), QString());
    EXPECT_EQ(read(path("missing.txt")), QStringLiteral("file does not exist"));
    // A folder is reported as a missing file, as is an empty path.
    EXPECT_EQ(read(path("folder")), QStringLiteral("file does not exist"));
    EXPECT_EQ(read(""), QStringLiteral("file does not exist"));
}

TEST_F(FileCommandsTest, ReadOfAUtf8FileKeepsEveryQuoteAndLineBreak)
{
    // Read as code-page text, UTF-8 Chinese leaves stray lead bytes right before
    // quotes and line breaks ("台" ends in B0); the page must still be able to
    // parse the JSON and CSV around them.
    const QByteArray utf8 = QStringLiteral("{\"名\":\"台\"}\r\n1,\"收银台\",台\n台\r").toUtf8();
    ASSERT_TRUE(writeFile(dir.filePath("utf8.txt"), utf8));
    std::string asciiOfValue;
    // Characters at or above 0x80 and "?" are left out, keeping only the ASCII text so it can be
    // compared with the ASCII bytes of the file.
    for (const QChar c : read(path("utf8.txt")))
        if (c.unicode() < 0x80 && c != '?')
            asciiOfValue += static_cast<char>(c.unicode());
    std::string asciiOfFile;
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) < 0x80)
            asciiOfFile += c;
    EXPECT_EQ(asciiOfValue, asciiOfFile);
}

TEST_F(FileCommandsTest, RelativePathsFollowTheCurrentFolder)
{
    QDir::setCurrent(dir.path());
    EXPECT_EQ(write(gbk("收银.txt"), "x"), QStringLiteral("success"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("收银.txt"))), QByteArray("x"));
    EXPECT_EQ(read(gbk("收银.txt")), QStringLiteral("x"));
}

TEST_F(FileCommandsTest, FailuresEndTheMessageWithoutAnAnswer)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // A named pipe with no writer, for the read case below.
    ASSERT_EQ(mkfifo(dir.filePath("pipe").toLocal8Bit().constData(), 0600), 0);  // no writer ever opens it
    const struct {
        void (FileCommands::*command)(const ConsoleMessage&);
        std::string lines;
    } cases[] = {
        {&FileCommands::writeFile, "file=" + path("no/such/folder/a.txt") + "\r\ncontent=x\r\n"},
        {&FileCommands::writeFile, "file=" + path("folder") + "\r\ncontent=x\r\n"},  // a folder stands there
        {&FileCommands::writeFile, "file=\r\ncontent=x\r\n"},
        {&FileCommands::readFile, "file=" + path("pipe") + "\r\n"},  // would wait for a writer for ever
        {&FileCommands::readFile, "file=/dev/zero\r\n"},             // would never end
    };
    for (const auto& c : cases) {
        target.scripts.clear();
        // The command's own failure, not one of running out of memory.
        EXPECT_THROW((commands.*c.command)(ConsoleMessage{c.lines + "return=got([val])\r\n"}), std::runtime_error)
            << c.lines;
        EXPECT_TRUE(target.scripts.isEmpty()) << c.lines;
    }
}

TEST_F(FileCommandsTest, LargeFilesArriveWhole)
{
    // 3 MiB of single-byte text with one quote inside: the value must arrive with exactly one
    // character per byte and the quote unchanged.
    QByteArray big(3 * 1024 * 1024, 'z');
    big[12345] = '"';
    ASSERT_TRUE(writeFile(dir.filePath("big.txt"), big));
    const QString value = read(path("big.txt"));
    EXPECT_EQ(value.size(), big.size());
    EXPECT_EQ(value[12345], QChar('"'));
}
