#pragma once
// The relay: another program on the till reaches the shop's service through
// the host. Each request that carries "body" is forwarded with all its
// parameters, "cmd_type" set by the host, as a form POST to the relay target;
// the service's answer goes back unchanged, once the page has been told of the
// exchange through the receive template. Requests are served several at a
// time, each on its connection thread; only the page script and a failure box
// go to the main thread, and the answer waits for them. A forward is given a
// time limit, after which the caller gets the empty answer of a service that
// did not answer (and the page is told so), and only so many run at once:
// connection threads stay free for requests that need no forward. Forwards
// reuse the connections earlier ones opened to the service.
//
// It listens on 127.0.0.1 only and refuses what the local command server
// refuses (LocalRequestGuard): no page in a browser on the till can post to
// the service through it or run the page's relay script.

#include "bridge/GuardedHttpServer.h"
#include "bridge/MainThreadCall.h"
#include "platform/http/PostForm.h"
#include "platform/http/SessionPool.h"
#include "transfers/ForwardGate.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

class Dialogs;
class RelaySettings;
class ScriptBridge;

class RelayServer {
public:
    static constexpr int kDefaultPort = 8000;
    static constexpr size_t kMaxBodyBytes = size_t(8) << 20;
    static constexpr int kConnectionThreads = 128;
    static constexpr int kMostForwards = 32;         // waiting for the service at once
    static constexpr int kMostWaitingForwards = 64;  // waiting for one of those; more get the empty answer at once
    static constexpr std::chrono::seconds kDefaultForwardLimit{30};
    static constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

    // Create on the main thread: the page script and the boxes run there.
    // `forwardLimit`: how long a caller waits for a place and the service's answer together.
    RelayServer(const RelaySettings& settings, ScriptBridge& bridge, Dialogs& dialogs,
                std::chrono::seconds forwardLimit = kDefaultForwardLimit);
    ~RelayServer();

    // Stops the server if it runs, then listens on 127.0.0.1:`port` (0 picks a
    // free port); false, and stopped, when the port cannot be had.
    bool start(int port);
    void stop();
    bool isRunning() const { return http_.isRunning(); }
    int port() const { return http_.port(); }

    // The request's parameters in their order, name and value as UTF-8: the
    // query's, then for a POST those of a form-encoded body.
    static std::vector<http_fetch::FormField> parameters(const std::string& method, const std::string& target,
                                                         const std::string& contentType, const std::string& body);
    // "cmd_type" (any letter case) becomes `utf8CommandType`: the first one takes
    // the value, any others go; added last when missing; removed when empty.
    static void setCommandType(std::vector<http_fetch::FormField>& fields, const std::string& utf8CommandType);
    // The page's view of a text: read as UTF-8, through the code page (what it
    // lacks becomes "?"), form-encoded.
    static std::string pageEncoded(const std::string& utf8Text);

private:
    void handle(const httplib::Request& request, const std::string& body, httplib::Response& response);
    std::string forward(const std::string& targetUrl, const std::vector<http_fetch::FormField>& fields);
    void tellPage(const std::optional<std::string>& ansiScript, const std::string& utf8Body);

    const RelaySettings& settings_;
    ScriptBridge& bridge_;
    Dialogs& dialogs_;
    std::chrono::seconds forwardLimit_;
    ForwardGate forwards_{kMostForwards, kMostWaitingForwards};
    // The forwards' connections to the service, kept open between forwards.
    http_fetch::SessionPool serviceSessions_{kMostForwards};
    MainThreadCall mainThread_;
    std::atomic<bool> stopping_{false};
    GuardedHttpServer http_;  // last: its connection threads end before the rest goes
};
