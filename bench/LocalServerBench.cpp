// The local command server: requests per second from 8 concurrent clients on
// 127.0.0.1, each request's text processed on the main thread through the JSON
// command channel before its reply. Against a bare cpp-httplib server in the same
// run that replies the same body straight from its connection thread.

#include "BenchSupport.h"
#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/LocalCommandServer.h"
#include "doubles/RecordingDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdio>
#include <httplib.h>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 8;
constexpr int kRequestsPerClient = 500;

double drive(int port, const std::vector<std::string>& targets)
{
    return bench::requestsPerSecond(kClients, kRequestsPerClient, [&](int c, int i) {
        httplib::Client client("127.0.0.1", port);
        client.set_url_encode(false);
        auto result = client.Get(targets[size_t(c + i) % targets.size()].c_str());
        return result && result->status == 200;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CommandBuffer buffer;
    RecordingDialogs dialogs;
    long commands = 0;
    JsonCommandChannel channel(buffer, dialogs, [&](const nlohmann::ordered_json&) { ++commands; });
    LocalCommandServer server([&](const std::string& text) { channel.processEnvelopeText(text); });
    if (!server.start("127.0.0.1", 0)) {
        std::fprintf(stderr, "local server bench: no port\n");
        return 1;
    }
    const std::vector<std::string> targets = {
        "/?cmd=cmd_list%3Dabc",
        "/?cmd=cmd_body%3D%7B%22cmd%22%3A%22bench%22%2C%22v%22%3A%221%22%7D",
    };

    httplib::Server bare;
    bare.Get(".*", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(LocalCommandServer::kAcceptedBody, "text/html");
    });
    const int barePort = bench::bindWithLongQueue(bare);
    std::thread bareThread([&] { bare.listen_after_bind(); });
    while (!bare.is_running())
        std::this_thread::yield();

    drive(server.port(), targets);  // warm-up
    const double host = drive(server.port(), targets);
    const double baseline = drive(barePort, targets);
    bare.stop();
    bareThread.join();

    std::printf("local command server, %d concurrent clients x %d GET requests, new connection each\n", kClients,
                kRequestsPerClient);
    std::printf("  bare cpp-httplib server:                 %8.0f requests/s\n", baseline);
    std::printf("  host (main-thread hop + envelope):       %8.0f requests/s (%ld commands dispatched)\n", host,
                commands);
    std::printf("  ratio host / bare: %.2f\n", host / baseline);
    return 0;
}
