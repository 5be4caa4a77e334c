#include "bridge/GuardedHttpServer.h"

#include "bridge/StoppableHttpServer.h"
#include "platform/http/ListeningPorts.h"

#include <chrono>
#include <httplib.h>
#include <sys/socket.h>

namespace {

// The body through the library's reader, which refuses a Content-Length over the
// payload cap before reading. The library's own form reading is not used: it
// refuses every form body over 8 KB, far below what one request may need.
bool readBody(const httplib::ContentReader& reader, const httplib::Request& request, std::string& body)
{
    if (request.is_multipart_form_data())  // carries no parameters here; read and let go
        return reader([](const httplib::MultipartFormData&) { return true; }, [](const char*, size_t) { return true; });
    return reader([&body](const char* data, size_t length) {
        body.append(data, length);
        return true;
    });
}

}  // namespace

GuardedHttpServer::GuardedHttpServer(Handler handler, size_t maxBodyBytes, PreflightHandler preflight,
                                     int connectionThreads)
    : handler_(std::move(handler)),
      maxBodyBytes_(maxBodyBytes),
      preflight_(std::move(preflight)),
      connectionThreads_(connectionThreads)
{
}

GuardedHttpServer::~GuardedHttpServer() { stop(); }

bool GuardedHttpServer::start(const std::string& host, int port, LocalRequestGuard guard)
{
    stop();
    guard_ = std::move(guard);
    server_ = std::make_unique<StoppableHttpServer>();
    server_->set_payload_max_length(maxBodyBytes_);
    server_->set_keep_alive_max_count(1);
    if (connectionThreads_ > 0)
        server_->new_task_queue = [threads = size_t(connectionThreads_)] { return new httplib::ThreadPool(threads); };
    // Address reuse only: a second server on a port in use must fail, not share it.
    int listening = -1;
    server_->set_socket_options([&listening](int socket) {
        listening = socket;
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return screen(request, response) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
    });
    auto withoutBody = [this](const httplib::Request& request, httplib::Response& response) {
        serve(request, response, nullptr);
    };
    auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) { serve(request, response, &reader); };
    // Every path and method alike; the handler decides what a method may carry.
    const char* everyPath = ".*";
    server_->Get(everyPath, withoutBody);
    server_->Post(everyPath, withBody);
    server_->Put(everyPath, withBody);
    server_->Patch(everyPath, withBody);
    server_->Delete(everyPath, withBody);
    server_->Options(everyPath, withoutBody);
    if (port == 0) {
        port_ = server_->bind_to_any_port(host);
    } else {
        port_ = port > 0 && port <= 65535 && server_->bind_to_port(host, port) ? port : -1;
    }
    if (port_ <= 0) {
        server_.reset();
        port_ = 0;
        return false;
    }
    // The library listens with a backlog of 5: a burst of callers would have
    // connections dropped and retried. Listening again only makes the queue longer.
    ::listen(listening, kListenBacklog);
    http_fetch::ListeningPorts::add(port_);
    running_ = true;
    listener_ = std::thread([server = server_.get()] { server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost and leave the loop running.
    for (int tries = 0; !server_->is_running() && tries < 5000; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void GuardedHttpServer::stop()
{
    if (!server_)
        return;
    server_->stopWithConnections();
    if (listener_.joinable())
        listener_.join();
    server_.reset();
    http_fetch::ListeningPorts::remove(port_);
    running_ = false;
}

// Refusals and preflights are answered before the body is read.
bool GuardedHttpServer::screen(const httplib::Request& request, httplib::Response& response) const
{
    if (!guard_.admits(request, port_)) {
        response.status = 403;
        return true;
    }
    if (request.has_header("Transfer-Encoding")) {
        response.status = 411;
        return true;
    }
    if (LocalRequestGuard::isPreflight(request)) {
        if (preflight_)
            preflight_(request, response);
        else
            response.status = 403;
        return true;
    }
    return false;
}

void GuardedHttpServer::serve(const httplib::Request& request, httplib::Response& response,
                              const httplib::ContentReader* reader)
{
    if (!reader) {
        handler_(request, request.body, response);
        return;
    }
    std::string body;
    if (!readBody(*reader, request, body)) {
        // The library has set 413 for a body over the cap; anything else is a broken request.
        if (response.status == -1)
            response.status = 400;
        return;
    }
    handler_(request, body, response);
}
