// The desktop's "open" on a program: it starts with the parameters split as
// command lines are written.

#include "platform/desktop/DesktopOpener.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace test_support;

TEST(DesktopOpener, StartsAProgramWithItsParameters)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("打印小票.sh");
    const QString out = dir.filePath("args.txt");
    ASSERT_TRUE(writeFile(
        program,
        ("#!/bin/sh\nprintf '%s|' \"$@\" > '" + out + ".part' && mv '" + out + ".part' '" + out + "'\n").toUtf8()));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    desktop_opener::open(program, QStringLiteral("-n 2 \"第一 行\""));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(out); }, std::chrono::seconds(10)));
    EXPECT_EQ(QString::fromUtf8(readFile(out)), QStringLiteral("-n|2|第一 行|"));
}
