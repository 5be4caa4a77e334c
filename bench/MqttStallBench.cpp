// The page publishes twelve messages of 1 MiB through "推送MQTT" while the
// broker (a real mosquitto, keep-alive 5 s) is stopped with SIGSTOP; another
// thread continues it after a while. Prints the longest time the main thread
// did not get round to its event loop, the longest single command, and how
// often the broker accepted the client before and after.

#include "BenchSupport.h"
#include "mqtt/MqttCommandRig.h"
#include "support/MosquittoBroker.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

constexpr int kMessages = 12;
constexpr int kStoppedSeconds = 15;

int acceptedCount(const RecordingScriptTarget& target)
{
    return int(target.scripts.filter(QString::fromUtf8("MQTT_ConnAck('连接已接受')")).size());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    MosquittoBroker broker;
    if (!broker.start()) {
        std::fprintf(stderr, "mqtt stall bench: %s\n", qPrintable(broker.error()));
        return 1;
    }
    MqttCommandRig rig;
    const RecordingScriptTarget& target = rig.target;
    rig.command("cmd=连接MQTT\r\nHost=127.0.0.1\r\nPort=" + QString::number(broker.port()) +
                "\r\nClientID=bench\r\nCleanSession=1\r\nkeepAliveInterval=5\r\n");
    if (!test_support::waitUntil([&] { return acceptedCount(target) == 1; })) {
        std::fprintf(stderr, "mqtt stall bench: the broker did not accept\n");
        return 1;
    }

    const pid_t brokerPid = pid_t(broker.pid());
    ::kill(brokerPid, SIGSTOP);
    std::thread continuer([brokerPid] {
        std::this_thread::sleep_for(std::chrono::seconds(kStoppedSeconds));
        ::kill(brokerPid, SIGCONT);
    });

    bench::MainThreadStalls stalls;
    qint64 longestCommand = 0;
    const QString publish = "cmd=推送MQTT\r\nClientID=bench/stall\r\nBody=" + QString(1 << 20, QLatin1Char('x')) +
                            "\r\n";
    for (int i = 0; i < kMessages; ++i) {
        QTimer::singleShot(200 + i * 100, [&] {
            QElapsedTimer command;
            command.start();
            try {
                rig.command(publish);
            } catch (const std::exception&) {
                // A failed publish counts like any other.
            }
            longestCommand = std::max(longestCommand, command.elapsed());
        });
    }
    const int acceptedBefore = acceptedCount(target);
    test_support::waitUntil([] { return false; }, std::chrono::seconds(kStoppedSeconds + 10));
    continuer.join();
    const int acceptedAfter = acceptedCount(target) - acceptedBefore;

    std::printf("MQTT publishing %d x 1 MiB to a broker stopped for %d s (keep-alive 5 s)\n", kMessages,
                kStoppedSeconds);
    std::printf("  longest main-thread stall:   %7.3f s\n", stalls.longestSeconds());
    std::printf("  longest \"推送MQTT\" command:  %7.3f s\n", longestCommand / 1000.0);
    std::printf("  accepted again after the stop: %d time(s)\n", acceptedAfter);
    return 0;
}
