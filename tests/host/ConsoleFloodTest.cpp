// A page that floods the console channel, 100,000 commands a second for two
// seconds, each answered through a callback: every command is answered, in
// the order it was written, with the file's text. What the flood costs in
// memory is measured by bench/ConsoleFloodBench.cpp.

#include "doubles/RecordingDialogs.h"
#include "host/MainWindow.h"
#include "platform/browser/BrowserPage.h"
#include "support/BrowserHarness.h"
#include "support/TestSupport.h"
#include "support/TestWindow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace test_support;

namespace {

// flood(file, total, perTick): `perTick` commands every 10 ms; got() checks
// that each answer belongs to the next command and holds the file's text.
const char* kFloodScript = R"JS(
var answered = 0, wrong = 0;
function got(i, v) { if (i !== answered || v !== "12.80") wrong++; answered++; }
function flood(file, total, perTick) {
  answered = 0; wrong = 0;
  var i = 0;
  var timer = setInterval(function () {
    var end = Math.min(total, i + perTick);
    for (; i < end; i++)
      console.log("cmd=读取文件\r\nfile=" + file + "\r\nvariable=v\r\nreturn=got(" + i + ",[val])\r\n");
    if (i >= total) clearInterval(timer);
  }, 10);
}
1)JS";

}  // namespace

TEST(ConsoleFlood, EveryCommandIsAnsweredInOrderWithTheFilesText)
{
    QTemporaryDir programDir, tempDir;
    writeStartPage(programDir, "page.html");
    writeFile(tempDir.filePath("answer.txt"), "12.80");
    auto form = std::make_unique<MainWindow>(testWindowEnvironment(programDir, tempDir, std::make_shared<RecordingDialogs>()));
    form->show();
    ASSERT_TRUE(waitForPage(form->page(), "typeof record === 'function'"));
    evaluate(form->page(), kFloodScript);
    const QString flood = "flood('" + tempDir.filePath("answer.txt") + "', %1, 1000)";

    evaluate(form->page(), flood.arg(2000));  // a small flood, then a large one: each is answered whole
    ASSERT_TRUE(waitForPage(form->page(), "answered === 2000", 60000));

    evaluate(form->page(), flood.arg(200000));
    ASSERT_TRUE(waitForPage(form->page(), "answered === 200000", 300000))
        << evaluate(form->page(), "answered").toInt() << " answered";
    EXPECT_EQ(evaluate(form->page(), "wrong").toInt(), 0);
}
