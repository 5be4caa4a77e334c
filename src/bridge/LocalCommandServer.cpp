/*
 * Serves envelope texts over HTTP to the main thread. The constructor hands GuardedHttpServer two
 * callbacks: handle for admitted requests and answerPreflight for admitted preflights. Each
 * request gets a CORS header when its origin is trusted. Its parameters are then parsed, and its
 * "cmd" value is run through the processor on the main thread while the connection thread waits.
 * The reply is fixed text that says nothing of the command's outcome.
 */
#include "bridge/LocalCommandServer.h"

#include "bridge/RequestParams.h"
#include "common/TrustedOrigins.h"
#include "common/Codec.h"
#include "settings/SettingsFile.h"

#include <httplib.h>

const std::string& LocalCommandServer::invalidRequestBody()
{
    // A function-local static is built once, safely even when the first calls come from several
    // connection threads at once.
    static const std::string body = std::string("请求无效，所有的请求编码必须为") + "UTF-8" +
                                    "格式，url里的所有参数值请做urlencode编码！";
    return body;
}

LocalCommandServer::LocalCommandServer(Processor processor)
    : processor_(std::move(processor)),
      http_(
          [this](const httplib::Request& request, const std::string& body, httplib::Response& response) {
              handle(request, body, response);
          },
          kMaxBodyBytes,
          [this](const httplib::Request& request, httplib::Response& response) { answerPreflight(request, response); })
{
}

LocalCommandServer::~LocalCommandServer() { stop(); }

bool LocalCommandServer::startIfConfigured(const SettingsFile& mainSettings, const TrustedOrigins& trustedOrigins)
{
    // The service is off unless pos.ini turns it on; a missing key keeps it off, and nothing
    // listens.
    if (!mainSettings.readBool(ANSI("系统设置"), ANSI("本地命令服务"), false))
        return false;
    // The guard compares UTF-8, so the code-page text is converted. A missing key gives an empty
    // token, which asks for none.
    const std::string token = codec::ansiToUtf8(mainSettings.readText(ANSI("系统设置"), ANSI("本地命令令牌"), ""));
    // The host is fixed to loopback. A configured port outside 1 to 65535 makes
    // GuardedHttpServer::start return false, and 0 picks a free port.
    return start("127.0.0.1", mainSettings.readInteger(ANSI("系统设置"), ANSI("本地命令端口"), kDefaultPort),
                 LocalRequestGuard(trustedOrigins, token));
}

bool LocalCommandServer::start(const std::string& host, int port, LocalRequestGuard guard)
{
    stop();
    // The queue must accept waiters again before requests can arrive, since an earlier stop told
    // waiting requests to give up.
    mainThread_.allowWaiting();
    return http_.start(host, port, std::move(guard));
}

void LocalCommandServer::stop()
{
    // The queue is told first: http_.stop waits for the handlers under way, and any handler
    // blocked on the main thread must be released for that wait to end.
    mainThread_.stopWaiting();  // requests still waiting for the main thread give up
    http_.stop();
}

void LocalCommandServer::answerPreflight(const httplib::Request& request, httplib::Response& response) const
{
    // The guard admits a preflight only when its Origin is trusted, so the allowed origin set here
    // is never empty. The token header is listed so that a page may send it.
    response.status = 204;
    response.set_header("Access-Control-Allow-Origin", http_.guard().trustedOriginOf(request));
    response.set_header("Vary", "Origin");
    response.set_header("Access-Control-Allow-Methods", "GET, POST");
    response.set_header("Access-Control-Allow-Headers",
                        std::string("Content-Type, ") + LocalRequestGuard::kTokenHeader);
    // Browsers may cache this answer for 600 seconds and skip the preflight until then.
    response.set_header("Access-Control-Max-Age", "600");
    // Browsers that guard the till's own addresses from public pages ask this too.
    if (request.get_header_value("Access-Control-Request-Private-Network") == "true")
        response.set_header("Access-Control-Allow-Private-Network", "true");
}

void LocalCommandServer::handle(const httplib::Request& request, const std::string& body, httplib::Response& response)
{
    // The CORS headers go on before the reply is built, so a trusted page can read both the
    // accepted and the invalid reply.
    allowTrustedOrigin(request, response);
    respond(request, body, response);
}

// A page of a trusted origin may read the reply.
void LocalCommandServer::allowTrustedOrigin(const httplib::Request& request, httplib::Response& response) const
{
    const std::string origin = http_.guard().trustedOriginOf(request);
    if (origin.empty())
        return;
    response.set_header("Access-Control-Allow-Origin", origin);
    response.set_header("Vary", "Origin");
}

void LocalCommandServer::respond(const httplib::Request& request, const std::string& body, httplib::Response& response)
{
    const RequestParams params = ParseRequestParams(request.method, request.target,
                                                    request.get_header_value("Content-Type"), body);
    // Nothing is run for unusable parameters; the caller gets the explanation instead.
    if (!params.usable()) {
        response.set_content(invalidRequestBody(), "text/html");
        return;
    }
    // This blocks until the processor has finished, including any message box it shows, so the
    // accepted reply always follows the processing.
    processOnMainThread(params.value("cmd"));
    response.set_content(kAcceptedBody, "text/html");
}

// The task holds its own copies of the processor and the text, so it does not reach back into this
// object.
void LocalCommandServer::processOnMainThread(const std::string& ansiText)
{
    // One request at a time, in the order they came, also while a message box
    // of the previous one lets the main thread run other events.
    mainThread_.runAndWait([processor = processor_, ansiText] { processor(ansiText); });
}
