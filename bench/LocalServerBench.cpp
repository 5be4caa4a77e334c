// The local command server: requests per second from 8 concurrent clients on
// 127.0.0.1, each request's text processed on the main thread through the JSON
// command channel before its reply. Against a bare cpp-httplib server in the same
// run that replies the same body straight from its connection thread.
//
// Beside the two, the server's parts one at a time on the bare server, so a
// loss can be put down to its cause: the request guard, the main-thread hop
// (the server's queue, and the lock around one hand-off it replaced), and the
// guarded server's one request per connection with its own stream.

#include "BenchSupport.h"
#include "bridge/CommandBuffer.h"
#include "bridge/GuardedHttpServer.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/LocalCommandServer.h"
#include "bridge/LocalRequestGuard.h"
#include "bridge/MainThreadCall.h"
#include "bridge/MainThreadQueue.h"
#include "doubles/RecordingDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <cstdio>
#include <functional>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 8;
constexpr int kRequestsPerClient = 500;
constexpr int kRounds = 5;

const std::vector<std::string> kTargets = {
    "/?cmd=cmd_list%3Dabc",
    "/?cmd=cmd_body%3D%7B%22cmd%22%3A%22bench%22%2C%22v%22%3A%221%22%7D",
};

bool request(int port, int c, int i)
{
    httplib::Client client("127.0.0.1", port);
    client.set_url_encode(false);
    auto result = client.Get(kTargets[size_t(c + i) % kTargets.size()].c_str());
    return result && result->status == 200;
}

double drive(int port)
{
    return bench::requestsPerSecond(kClients, kRequestsPerClient, [port](int c, int i) { return request(port, c, i); });
}

// A cpp-httplib server on its own thread that answers every GET with the
// accepted body, after `prepare` has set it up.
class BareServer {
public:
    explicit BareServer(const std::function<void(httplib::Server&)>& prepare = {})
    {
        if (prepare)
            prepare(server_);
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            if (answer)
                answer(request);
            response.set_content(LocalCommandServer::kAcceptedBody, "text/html");
        });
        port_ = bench::bindWithLongQueue(server_);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~BareServer()
    {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }

    std::function<void(const httplib::Request&)> answer;  // before the reply, on the connection thread

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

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

    BareServer bare;

    // The guard's checks on the bare server, as the host runs them before each request.
    const LocalRequestGuard guard;
    std::atomic<int> guardedPort{0};
    BareServer guarded([&](httplib::Server& s) {
        s.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
            if (guard.admits(request, guardedPort))
                return httplib::Server::HandlerResponse::Unhandled;
            response.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        });
    });
    guardedPort = guarded.port();

    // The main-thread hop on the bare server, one request at a time: the
    // server's queue, and taking turns on a lock around a single hand-off.
    MainThreadQueue mainThreadQueue;
    BareServer hopping;
    hopping.answer = [&](const httplib::Request&) { mainThreadQueue.runAndWait([] {}); };
    MainThreadCall mainThread;
    std::mutex oneAtATime;
    BareServer hoppingInTurn;
    hoppingInTurn.answer = [&](const httplib::Request&) {
        std::lock_guard<std::mutex> one(oneAtATime);
        mainThread.runAndWait([] {});
    };

    // The guarded server with the bare reply: guard, one request per connection, its own stream.
    GuardedHttpServer guardedServer(
        [](const httplib::Request&, const std::string&, httplib::Response& response) {
            response.set_content(LocalCommandServer::kAcceptedBody, "text/html");
        },
        LocalCommandServer::kMaxBodyBytes);
    guardedServer.start("127.0.0.1", 0, LocalRequestGuard());

    // The host right after the bare server, and each figure against the bare
    // server's of its own round: a load that comes and goes on the machine
    // then moves both sides of a ratio alike.
    const std::vector<std::pair<const char*, int>> variants = {
        {"host (guarded server + hop + envelope)", server.port()},
        {"bare + request guard", guarded.port()},
        {"bare + main-thread hop (queue)", hopping.port()},
        {"bare + main-thread hop (lock, one call)", hoppingInTurn.port()},
        {"guarded server, no hop", guardedServer.port()},
    };
    drive(server.port());  // warm-up
    drive(bare.port());
    std::vector<double> bareRates;
    std::map<std::string, std::vector<double>> rates, ratios;
    for (int round = 0; round < kRounds; ++round) {
        bareRates.push_back(drive(bare.port()));
        for (const auto& [name, port] : variants) {
            rates[name].push_back(drive(port));
            ratios[name].push_back(rates[name].back() / bareRates.back());
        }
    }

    std::printf("local command server, %d concurrent clients x %d GET requests, new connection each (median of %d)\n",
                kClients, kRequestsPerClient, kRounds);
    std::printf("  %-40s %8.0f requests/s\n", "bare cpp-httplib server", bench::median(bareRates));
    for (const auto& [name, port] : variants)
        std::printf("  %-40s %8.0f requests/s  %.2f of bare\n", name, bench::median(rates[name]),
                    bench::median(ratios[name]));
    const double host = bench::median(ratios[variants.front().first]);
    std::printf("  (%ld commands dispatched)\n", commands);
    std::printf("  ratio host / bare: %.2f\n", host);
    bench::reportRatio("local_server", host);
    return 0;
}
