// The till's devices end to end. Over a socat pty pair: an amount from the
// terminal command to the last byte at the display's end of the line, and a
// block from the scale's end to the page script it becomes (the line's read
// interval included); the baseline is the same bytes written straight into the
// pair and read at its far end, in the same run. Over X11: one driver text to the reference display driver and its
// answer (needs build/bin/display-driver; skipped without it).

#include "BenchSupport.h"
#include "devices/DeviceRig.h"
#include "devices/DisplayDriver.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/PtyPair.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRounds = 300;

template <typename Work> double microsecondsOf(Work work) { return bench::secondsOf(work) * 1e6; }

// Times `send` until `received` bytes in all have reached the device's end.
template <typename Send>
double timeToDevice(test_support::PtyPair& line, qsizetype& total, qsizetype frameSize, Send send)
{
    return microsecondsOf([&] {
        send();
        total += frameSize;
        line.waitForDeviceBytes(total);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RecordingScriptTarget target;
    DeviceRig rig(target);
    TerminalCommands& terminal = rig.terminal;

    test_support::PtyPair line;
    if (!line.start()) {
        std::fprintf(stderr, "socat pty pair did not start\n");
        return 1;
    }
    terminal.executeTerminalCommand({{"cmd", "连接价格显示器"}, {"串口", line.hostPort().toStdString()}});

    // The baseline writes the frame into the host's end itself.
    const QByteArray frame("\x0C\x1Bs2\x1BQA12.50\r", 13);
    const int hostEnd = ::open(line.hostPort().toLocal8Bit().constData(), O_WRONLY | O_NOCTTY);
    qsizetype total = 0;
    std::vector<double> command, baseline;
    for (int i = 0; i < kRounds; ++i) {
        command.push_back(timeToDevice(line, total, frame.size(), [&] {
            terminal.executeTerminalCommand({{"cmd", "写价格显示器"}, {"类型", "总计"}, {"金额", "12.5"}});
        }));
        baseline.push_back(
            timeToDevice(line, total, frame.size(), [&] { (void)!::write(hostEnd, frame.constData(), 13); }));
    }
    ::close(hostEnd);
    std::printf("display frame, command to device: median %.0f us; bare pty write to device: %.0f us; ratio %.2f\n",
                bench::median(command), bench::median(baseline), bench::median(command) / bench::median(baseline));

    terminal.executeTerminalCommand({{"cmd", "断开价格显示器"}});
    // A block goes to the page once the line has been quiet for the read interval, which the time includes.
    terminal.executeTerminalCommand({{"cmd", "连接电子秤"}, {"串口", line.hostPort().toStdString()}, {"读超时", "10"}});
    terminal.executeTerminalCommand({{"读电子秤", "onWeight('[val]')"}});
    std::vector<double> scale;
    for (int i = 0; i < kRounds; ++i) {
        target.scripts.clear();
        scale.push_back(microsecondsOf([&] {
            line.sendFromDevice("  1.234kg\r\n");
            test_support::waitUntil([&] { return !target.scripts.isEmpty(); }, std::chrono::seconds(5));
        }));
    }
    std::printf("scale block, device to page script (read interval 10 ms): median %.0f us\n", bench::median(scale));

    // A scale that trickles a byte every 10 ms for five seconds, gathered over a
    // 100 ms read interval: how long the window goes without answering meanwhile.
    terminal.executeTerminalCommand(
        {{"cmd", "连接电子秤"}, {"串口", line.hostPort().toStdString()}, {"读超时", "100"}});
    bench::MainThreadStalls stalls;
    const QByteArray reading("  1.234kg\r\n");
    QElapsedTimer trickle;
    trickle.start();
    for (int i = 0; trickle.elapsed() < 5000; ++i) {
        line.sendFromDevice(reading.mid(i % reading.size(), 1));
        test_support::waitUntil([] { return false; }, std::chrono::milliseconds(10));
    }
    std::printf("scale trickling a byte every 10 ms for 5 s: longest main-thread stall %.3f s\n",
                stalls.longestSeconds());

    const QString driverProgram = QString::fromLocal8Bit(qgetenv("TILL_BINARY_DIR")).isEmpty()
                                      ? QCoreApplication::applicationDirPath() + "/../bin/display-driver"
                                      : QString::fromLocal8Bit(qgetenv("TILL_BINARY_DIR")) + "/bin/display-driver";
    if (!QFileInfo::exists(driverProgram) || qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("display driver: skipped (no display-driver program or no X display)\n");
        return 0;
    }
    QProcess driver;
    driver.start(driverProgram, {});
    QByteArray output;
    test_support::waitUntil([&] {
        output += driver.readAllStandardOutput();
        return output.contains("ready\n");
    });
    std::vector<double> sends;
    for (int i = 0; i < kRounds / 3; ++i) {
        sends.push_back(microsecondsOf([] { display_driver::SendToDisplayDriver(QByteArray("cmd=x\r\n", 8)); }));
    }
    std::printf("display driver text, send until answered: median %.0f us\n", bench::median(sends));
    test_support::stopProcess(driver);
    return 0;
}
