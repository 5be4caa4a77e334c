#pragma once
// A console flood a page can run, for the test that every command is answered
// and the benchmark of what the flood costs in memory.

#include <QString>

namespace test_support {

// Defines flood(file, total, perTick) in the page: `perTick` 读取文件 commands
// every 10 ms, `total` in all, each answered into got(), which counts the
// answers in `answered` and in `wrong` those that are not the next command's
// or do not hold "12.80".
inline const char* consoleFloodScript()
{
    return R"JS(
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
}

// The call that floods with `total` commands, 1,000 per tick, reading `file`.
inline QString consoleFloodCall(const QString& file, int total)
{
    return QStringLiteral("flood('%1', %2, 1000)").arg(file).arg(total);
}

}  // namespace test_support
