#pragma once
// The local command server: other programs on the till (or a page by script
// request) send one envelope text per HTTP request in the parameter "cmd".
// Connections are served on the server's own threads; each request's text is
// processed on the main thread, one request at a time, and the reply is sent
// only after that has finished (a message box holds it until it is closed).
// Requests a browser sends for a page of an untrusted site are refused (see
// LocalRequestGuard), and so is any body over kMaxBodyBytes.

#include "bridge/GuardedHttpServer.h"
#include "bridge/LocalRequestGuard.h"
#include "bridge/MainThreadQueue.h"

#include <functional>
#include <string>

class SettingsFile;

class LocalCommandServer {
public:
    static constexpr int kDefaultPort = 18;
    // The fixed reply to every request that carried parameters.
    static constexpr const char* kAcceptedBody = R"(returnjson({ "code": "1","msg": "ok" }))";
    static const std::string& invalidRequestBody();  // UTF-8
    // Enough for any command in one request (longer ones go in chunks over
    // several). A body over it is refused with 413 and never kept; cpp-httplib
    // itself refuses a request line over 8 KB with 414.
    static constexpr size_t kMaxBodyBytes = size_t(8) << 20;

    // Runs on the main thread with the "cmd" value in the code page.
    using Processor = std::function<void(const std::string& ansiText)>;

    // Create on the main thread: that is where the processor runs.
    explicit LocalCommandServer(Processor processor);
    ~LocalCommandServer();

    // Listens on `host`:`port` (0 picks a free port); false when the port cannot be had.
    bool start(const std::string& host, int port, LocalRequestGuard guard = {});
    // Starts on 127.0.0.1 only when pos.ini asks for it ([系统设置] 本地命令服务 and
    // 本地命令端口); anyone on the network could otherwise run terminal commands.
    // Pages of `trustedOrigins` may send requests too; 本地命令令牌, when set, is
    // asked of every request.
    bool startIfConfigured(const SettingsFile& mainSettings, const TrustedOrigins& trustedOrigins);
    void stop();
    bool isRunning() const { return http_.isRunning(); }
    int port() const { return http_.port(); }

private:
    void answerPreflight(const httplib::Request& request, httplib::Response& response) const;
    void handle(const httplib::Request& request, const std::string& body, httplib::Response& response);
    void allowTrustedOrigin(const httplib::Request& request, httplib::Response& response) const;
    void respond(const httplib::Request& request, const std::string& body, httplib::Response& response);
    void processOnMainThread(const std::string& ansiText);

    Processor processor_;
    MainThreadQueue mainThread_;
    GuardedHttpServer http_;  // last: its connection threads end before the rest goes
};
