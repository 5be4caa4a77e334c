// Transfers. The relay: requests per second from 16 concurrent clients on
// 127.0.0.1, each forwarded to a local service with its page script handed to
// the main thread, against the same clients posting to the service directly in
// the same run; the ratio is the relay's cost. "下载" of a 100 MB file, with
// progress calls, against `curl -o` of the same file, and how far the
// process's resident memory rose above where it stood before the download.
// Each side runs several rounds, taking turns; the medians are compared.

#include "BenchSupport.h"
#include "bridge/ScriptBridge.h"
#include "commands/CommandObject.h"
#include "doubles/DiscardingScriptTarget.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "transfers/TransferCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 16;
constexpr int kRequestsPerClient = 200;
constexpr int kRounds = 3;
constexpr size_t kFileBytes = size_t(100) << 20;

// The shop's API and a large file, on a free port of 127.0.0.1.
class Service {
public:
    Service() : file_(kFileBytes, 'x')
    {
        server_.Post("/mst/api.php", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("{\"code\":1,\"body\":\"" + req.get_param_value("body") + "\"}", "application/json");
        });
        server_.Get("/big.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(file_.size(), "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         sink.write(file_.data() + offset, std::min<size_t>(length, 1 << 20));
                                         return true;
                                     });
        });
        server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
        port_ = bench::bindWithLongQueue(server_);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~Service()
    {
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    std::string file_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// A new connection for each request, as the relay serves them.
double drive(int port, const char* path)
{
    return bench::requestsPerSecond(kClients, kRequestsPerClient, [&](int c, int i) {
        httplib::Client client("127.0.0.1", port);
        const std::string body = "c" + std::to_string(c) + "i" + std::to_string(i);
        auto result = client.Post(path, "body=" + body + "&n=1", "application/x-www-form-urlencoded");
        return result && result->status == 200 && result->body.find(body) != std::string::npos;
    });
}

// A figure of /proc/self/status, in MB.
double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;  // given in kB
    return 0;
}

// Linux starts the peak of resident memory again from where it stands now.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// How far the process's resident memory rose above where it stood, while `work` ran.
template <typename Work> double peakMegabytesAboveIdleDuring(Work work)
{
    resetPeakMemory();
    const double idle = statusMegabytes("VmRSS");
    work();
    return statusMegabytes("VmHWM") - idle;
}

void relayAgainstDirect(TransferCommands& transfers, const Service& service)
{
    const int relayPort = transfers.relayServer().port();
    drive(relayPort, "/");  // warm-up
    std::vector<double> relayed, direct;
    for (int round = 0; round < kRounds; ++round) {
        relayed.push_back(drive(relayPort, "/"));
        direct.push_back(drive(service.port(), "/mst/api.php"));
    }
    const double ratio = bench::median(relayed) / bench::median(direct);
    std::printf("relay, %d concurrent clients x %d form POSTs, new connection each (median of %d rounds)\n", kClients,
                kRequestsPerClient, kRounds);
    std::printf("  straight to the service:                %8.0f requests/s\n", bench::median(direct));
    std::printf("  through the relay (+ page script hop):  %8.0f requests/s\n", bench::median(relayed));
    std::printf("  ratio relay / direct: %.2f\n", ratio);
    bench::reportRatio("relay", ratio);
}

bool succeeded(bool done)
{
    if (!done)
        std::fprintf(stderr, "transfers bench: a download failed\n");
    return done;
}

void downloadAgainstCurl(TransferCommands& transfers, const Service& service)
{
    QTemporaryDir dir;
    const std::string url = service.base() + "big.bin";
    const QString byCurl = dir.filePath("curl.bin");
    const QString byHost = dir.filePath("host.bin");
    // The warm-up is a "下载" of its own: it names the progress function the timed downloads call.
    transfers.download(CommandObject(nlohmann::ordered_json{{"下载地址", url},
                                                            {"保存路径", byHost.toStdString()},
                                                            {"事件_下载进度", "onProgress"}}));
    std::vector<double> curlSeconds, hostSeconds;
    double peakAboveIdle = 0;
    for (int round = 0; round < kRounds; ++round) {
        QFile::remove(byCurl);
        QFile::remove(byHost);
        curlSeconds.push_back(bench::secondsOf([&] {
            succeeded(QProcess::execute("curl", {"-s", "-o", byCurl, QString::fromStdString(url)}) == 0);
        }));
        const double peak = peakMegabytesAboveIdleDuring([&] {
            hostSeconds.push_back(
                bench::secondsOf([&] { succeeded(transfers.downloadToFile(url, byHost.toStdString())); }));
        });
        peakAboveIdle = std::max(peakAboveIdle, peak);
    }
    const double megabytes = double(kFileBytes) / (1 << 20);
    const double curlMedian = bench::median(curlSeconds);
    const double hostMedian = bench::median(hostSeconds);
    std::printf("下载 of %.0f MB from 127.0.0.1 (with progress calls) against curl -o (median of %d rounds)\n",
                megabytes, kRounds);
    std::printf("  curl -o:  %6.3f s  %8.0f MB/s\n", curlMedian, megabytes / curlMedian);
    std::printf("  下载:     %6.3f s  %8.0f MB/s (%lld and %lld bytes written)\n", hostMedian, megabytes / hostMedian,
                QFileInfo(byCurl).size(), QFileInfo(byHost).size());
    std::printf("  ratio 下载 / curl (time): %.2f\n", hostMedian / curlMedian);
    std::printf("  下载's peak resident memory above idle: %.1f MB\n", peakAboveIdle);
    bench::reportRatio("download", hostMedian / curlMedian);
    bench::reportRatio("download_memory", peakAboveIdle);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Service service;
    DiscardingScriptTarget page;
    ScriptBridge bridge(page);
    RecordingDialogs dialogs;
    RecordingMainWindow window;
    TransferCommands transfers(bridge, dialogs, window, nullptr, service.base() + "mst/api.php");
    transfers.startRelayServer(CommandObject(nlohmann::ordered_json{{"端口", "0"},
                                                                    {"回传URL", service.base() + "mst/api.php"},
                                                                    {"操作类型", "order"},
                                                                    {"接收事件", "onRelay('[return]','[val]')"}}));
    if (!transfers.relayServer().isRunning()) {
        std::fprintf(stderr, "transfers bench: the relay has no port\n");
        return 1;
    }
    relayAgainstDirect(transfers, service);
    downloadAgainstCurl(transfers, service);
    return 0;
}
