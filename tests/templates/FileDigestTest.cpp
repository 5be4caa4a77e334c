// The template digest against known MD5 values and the machine's md5sum.

#include "support/PdfTools.h"
#include "support/TestSupport.h"
#include "templates/FileDigest.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileDigest, IsTheUpperCaseMd5OfTheFileOrEmptyWhenThereIsNone)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        // A null QByteArray means no file is written, unlike QByteArray("") which is empty but not
        // null and must give the digest of empty input.
        QByteArray bytes;  // null: no file
        std::string digest;
    } cases[] = {
        {"missing.rmf", QByteArray(), ""},
        {"empty.rmf", QByteArray(""), "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc.rmf", QByteArray("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {"模板.rmf", QByteArray("abc"), "900150983CD24FB0D6963F7D28E17F72"},
    };
    for (const auto& c : cases) {
        // The Chinese name checks that a non-ASCII path is opened; its digest is the same as the
        // abc case because the bytes are.
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        if (!c.bytes.isNull()) {
            ASSERT_TRUE(test_support::writeFile(path, c.bytes));
        }
        EXPECT_EQ(FileMd5Hex(path), c.digest) << c.name;
    }
    EXPECT_EQ(FileMd5Hex(dir.path()), "") << "a folder is no file";
}

TEST(FileDigest, AgreesWithMd5sumOnAFileLargerThanOnePiece)
{
    QTemporaryDir dir;
    QByteArray bytes;
    // 3 MiB plus 17 bytes, so the size is not a multiple of any power-of-two read size; adding i
    // >> 9 shifts the pattern every 512 bytes, so the data does not repeat with period 256.
    for (int i = 0; i < 3 * 1024 * 1024 + 17; ++i)
        bytes.append(char(i * 7 + (i >> 9)));
    const QString path = dir.filePath(QStringLiteral("big.rmf"));
    ASSERT_TRUE(test_support::writeFile(path, bytes));
    // md5sum prints the lower-case digest, then a space and the file name; section keeps the text
    // before the first space, and toUpper matches FileMd5Hex's case.
    const QString md5sum = test_support::runTool(QStringLiteral("md5sum"), {path}).section(' ', 0, 0).toUpper();
    EXPECT_EQ(FileMd5Hex(path), md5sum.toStdString());
}
