#include "bridge/LocalCommandServer.h"

#include "bridge/RequestParams.h"
#include "common/Codec.h"
#include "host/SettingsFile.h"

#include <QMetaObject>
#include <chrono>
#include <future>
#include <httplib.h>
#include <sys/socket.h>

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

bool LocalCommandServer::startIfConfigured(const SettingsFile& mainSettings)
{
    if (!mainSettings.ReadBool(ANSI("系统设置"), ANSI("本地命令服务"), false))
        return false;
    return start("127.0.0.1", mainSettings.ReadInteger(ANSI("系统设置"), ANSI("本地命令端口"), kDefaultPort));
}

bool LocalCommandServer::start(const std::string& host, int port)
{
    stop();
    stopping_ = false;
    server_ = std::make_unique<httplib::Server>();
    // Address reuse only: a second server on a port in use must fail, not share it.
    server_->set_socket_options([](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { handle(request, response); };
    // Every path and method alike; the handler decides what a method may carry.
    const char* everyPath = ".*";
    server_->Get(everyPath, handler);
    server_->Post(everyPath, handler);
    server_->Put(everyPath, handler);
    server_->Patch(everyPath, handler);
    server_->Delete(everyPath, handler);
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

void LocalCommandServer::handle(const httplib::Request& request, httplib::Response& response)
{
    const RequestParams params = ParseRequestParams(request.method, request.target,
                                                    request.get_header_value("Content-Type"), request.body);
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
