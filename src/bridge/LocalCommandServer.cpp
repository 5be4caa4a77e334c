#include "bridge/LocalCommandServer.h"

#include "bridge/RequestParams.h"
#include "common/TrustedOrigins.h"
#include "common/Codec.h"
#include "settings/SettingsFile.h"

#include <QMetaObject>
#include <chrono>
#include <future>
#include <httplib.h>
#include <sys/socket.h>

namespace {

// The body through the library's reader, which refuses a Content-Length over the
// payload cap before reading. The library's own form reading is not used: it
// refuses every form body over 8 KB, far below what one command may need.
bool readBody(const httplib::Request& request, const httplib::ContentReader& reader, std::string& body)
{
    if (request.is_multipart_form_data())  // carries no parameters here; read and let go
        return reader([](const httplib::MultipartFormData&) { return true; }, [](const char*, size_t) { return true; });
    return reader([&body](const char* data, size_t length) {
        body.append(data, length);
        return true;
    });
}

}  // namespace

const std::string& LocalCommandServer::invalidRequestBody()
{
    static const std::string body = std::string("请求无效，所有的请求编码必须为") + "UTF-8" +
                                    "格式，url里的所有参数值请做urlencode编码！";
    return body;
}

LocalCommandServer::LocalCommandServer(Processor processor)
    : processor_(std::move(processor)), mainThreadContext_(std::make_unique<QObject>())
{
}

LocalCommandServer::~LocalCommandServer()
{
    stop();
}

bool LocalCommandServer::startIfConfigured(const SettingsFile& mainSettings, const TrustedOrigins& trustedOrigins)
{
    if (!mainSettings.ReadBool(ANSI("系统设置"), ANSI("本地命令服务"), false))
        return false;
    const std::string token = codec::ansiToUtf8(mainSettings.ReadText(ANSI("系统设置"), ANSI("本地命令令牌"), ""));
    return start("127.0.0.1", mainSettings.ReadInteger(ANSI("系统设置"), ANSI("本地命令端口"), kDefaultPort),
                 LocalRequestGuard(trustedOrigins, token));
}

bool LocalCommandServer::start(const std::string& host, int port, LocalRequestGuard guard)
{
    stop();
    stopping_ = false;
    guard_ = std::move(guard);
    server_ = std::make_unique<httplib::Server>();
    server_->set_payload_max_length(kMaxBodyBytes);
    // One request per connection: a refused request's body is never read, and
    // on a kept connection its bytes would be taken for the next request, one
    // that a page of any site could write whole into a text/plain form.
    server_->set_keep_alive_max_count(1);
    // Address reuse only: a second server on a port in use must fail, not share it.
    server_->set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return screen(request, response) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    auto handlerWithBody = [this](const httplib::Request& request, httplib::Response& response,
                                  const httplib::ContentReader& reader) { handleWithBody(request, response, reader); };
    // Every path and method alike; the handler decides what a method may carry.
    const char* everyPath = ".*";
    server_->Get(everyPath, handler);
    server_->Post(everyPath, handlerWithBody);
    server_->Put(everyPath, handlerWithBody);
    server_->Patch(everyPath, handlerWithBody);
    server_->Delete(everyPath, handlerWithBody);
    server_->Options(everyPath, handler);
    if (port == 0) {
        port_ = server_->bind_to_any_port(host);
        if (port_ <= 0) {
            server_.reset();
            return false;
        }
    } else if (server_->bind_to_port(host, port)) {
        port_ = port;
    } else {
        server_.reset();
        return false;
    }
    running_ = true;
    listener_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost and leave the loop running.
    for (int tries = 0; !server_->is_running() && tries < 5000; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LocalCommandServer::stop()
{
    if (!server_)
        return;
    stopping_ = true;  // requests still waiting for the main thread give up
    server_->stop();
    if (listener_.joinable())
        listener_.join();
    server_.reset();
    running_ = false;
}

// Refusals are answered before the body is read.
bool LocalCommandServer::screen(const httplib::Request& request, httplib::Response& response) const
{
    if (!guard_.admits(request, port_)) {
        response.status = 403;
        return true;
    }
    // This cpp-httplib reads a chunked body whole, whatever the payload cap;
    // the till's programs send a Content-Length.
    if (request.has_header("Transfer-Encoding")) {
        response.status = 411;
        return true;
    }
    if (LocalRequestGuard::isPreflight(request)) {
        answerPreflight(request, response);
        return true;
    }
    return false;
}

void LocalCommandServer::answerPreflight(const httplib::Request& request, httplib::Response& response) const
{
    response.status = 204;
    response.set_header("Access-Control-Allow-Origin", guard_.trustedOriginOf(request));
    response.set_header("Vary", "Origin");
    response.set_header("Access-Control-Allow-Methods", "GET, POST");
    response.set_header("Access-Control-Allow-Headers", std::string("Content-Type, ") + LocalRequestGuard::kTokenHeader);
    response.set_header("Access-Control-Max-Age", "600");
    // Browsers that guard the till's own addresses from public pages ask this too.
    if (request.get_header_value("Access-Control-Request-Private-Network") == "true")
        response.set_header("Access-Control-Allow-Private-Network", "true");
}

void LocalCommandServer::handleWithBody(const httplib::Request& request, httplib::Response& response,
                                        const httplib::ContentReader& reader)
{
    allowTrustedOrigin(request, response);
    std::string body;
    if (!readBody(request, reader, body)) {
        // The library has set 413 for a body over the cap; anything else is a broken request.
        if (response.status == -1)
            response.status = 400;
        return;
    }
    respond(request, body, response);
}

void LocalCommandServer::handle(const httplib::Request& request, httplib::Response& response)
{
    allowTrustedOrigin(request, response);
    respond(request, request.body, response);
}

// A page of a trusted origin may read the reply.
void LocalCommandServer::allowTrustedOrigin(const httplib::Request& request, httplib::Response& response) const
{
    const std::string origin = guard_.trustedOriginOf(request);
    if (origin.empty())
        return;
    response.set_header("Access-Control-Allow-Origin", origin);
    response.set_header("Vary", "Origin");
}

void LocalCommandServer::respond(const httplib::Request& request, const std::string& body, httplib::Response& response)
{
    const RequestParams params = ParseRequestParams(request.method, request.target,
                                                    request.get_header_value("Content-Type"), body);
    if (!params.usable()) {
        response.set_content(invalidRequestBody(), "text/html");
        return;
    }
    processOnMainThread(params.value("cmd"));
    response.set_content(kAcceptedBody, "text/html");
}

void LocalCommandServer::processOnMainThread(const std::string& ansiText)
{
    // One request at a time, also while a message box of the previous one lets
    // the main thread run other events.
    std::lock_guard<std::mutex> one(oneAtATime_);
    if (stopping_)
        return;
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> done = finished->get_future();
    QMetaObject::invokeMethod(
        mainThreadContext_.get(),
        [processor = processor_, ansiText, finished] {
            try {
                processor(ansiText);
            } catch (...) {
            }
            finished->set_value();
        },
        Qt::QueuedConnection);
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (stopping_)
            return;
    }
}
