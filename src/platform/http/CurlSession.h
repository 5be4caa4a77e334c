#pragma once
// What every libcurl request of this folder starts from: the library set up
// once per process and a handle that frees itself. The handle keeps the
// request where it was sent: it never connects to a loopback port this process
// listens on (ListeningPorts), and a redirect it follows must stay on the
// scheme, host and port of the first request. Without that, any server the
// host fetches from could point the host at its own local command server,
// which takes a request from 127.0.0.1 without Origin for one of the till's
// own programs.

#include <curl/curl.h>
#include <memory>
#include <string>

namespace http_fetch {

class CurlSession {
public:
    // Throws FetchError when libcurl cannot give a handle.
    CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    CURL* handle() const { return curl_.get(); }

    // Ready for a request of its own, as a new session would be: every option
    // back to libcurl's default, the guards set again and no first request
    // yet; the connections it holds stay open for that request to use.
    void startOver();

    // Sends the acknowledgement of what has arrived on the connection the
    // session opened last, at once instead of when the system would.
    void acknowledgeNow() const;

private:
    void setGuards();
    // Before each new connection, the proxy's included: the address about to be connected.
    static curl_socket_t openSocket(void* session, curlsocktype purpose, curl_sockaddr* address);
    // Before each request, every redirect's included.
    static int beforeRequest(void* session, char* peerIp, char* localIp, int peerPort, int localPort);
    static int closeSocket(void* session, curl_socket_t socket);
    bool mayRequest(const std::string& address);

    // The socket opened last and not closed yet. Before the handle: its
    // cleanup closes the sockets it still holds, and says so here.
    curl_socket_t socket_ = CURL_SOCKET_BAD;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl_;
    std::string firstOrigin_;  // scheme://host:port of the first request; empty until it is made
};

}  // namespace http_fetch
