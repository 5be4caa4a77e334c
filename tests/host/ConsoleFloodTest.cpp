// A page that floods the console channel, 100,000 commands a second for two
// seconds, each answered through a callback: every command is answered, in
// the order it was written, with the file's text. What the flood costs in
// memory is measured by bench/ConsoleFloodBench.cpp.

#include "doubles/RecordingDialogs.h"
#include "host/MainWindow.h"
#include "platform/browser/BrowserPage.h"
#include "support/BrowserHarness.h"
#include "support/ConsoleFloodPage.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace test_support;

TEST(ConsoleFlood, EveryCommandIsAnsweredInOrderWithTheFilesText)
{
    QTemporaryDir programDir, tempDir;
    writeStartPage(programDir, "page.html");
    writeFile(tempDir.filePath("answer.txt"), "12.80");
    auto form = std::make_unique<MainWindow>(
        testWindowEnvironment(programDir, tempDir, std::make_shared<RecordingDialogs>()));
    form->show();
    ASSERT_TRUE(waitForPage(form->page(), "typeof record === 'function'"));
    evaluate(form->page(), consoleFloodScript());
    const QString answerFile = tempDir.filePath("answer.txt");

    evaluate(form->page(),
             consoleFloodCall(answerFile, 2000));  // a small flood, then a large one: each is answered whole
    ASSERT_TRUE(waitForPage(form->page(), "answered === 2000", 60000));

    evaluate(form->page(), consoleFloodCall(answerFile, 200000));
    ASSERT_TRUE(waitForPage(form->page(), "answered === 200000", 300000))
        << evaluate(form->page(), "answered").toInt() << " answered";
    EXPECT_EQ(evaluate(form->page(), "wrong").toInt(), 0);
}
