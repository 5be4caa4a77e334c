/*
 * Guards every request of a libcurl easy handle. A socket to a loopback address on a port in
 * ListeningPorts is never opened. Before each request, the effective URL is refused when its host
 * is a loopback name on such a port, or when its origin differs from that of the first request
 * since construction or startOver. The callbacks receive this object as their data pointer, and
 * the most recently opened socket is kept for acknowledgeNow.
 */
#include "platform/http/CurlSession.h"

#include "platform/http/HttpGet.h"
#include "platform/http/ListeningPorts.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http_fetch {

namespace {

bool isLoopback(const in_addr& ip)
{
    const uint32_t host = ntohl(ip.s_addr);
    return (host >> 24) == 127 || host == INADDR_ANY;  // 0.0.0.0 reaches this machine too
}

bool isLoopback(const in6_addr& ip)
{
    if (IN6_IS_ADDR_V4MAPPED(&ip)) {
        in_addr v4;
        memcpy(&v4, &ip.s6_addr[12], sizeof(v4));
        return isLoopback(v4);
    }
    return IN6_IS_ADDR_LOOPBACK(&ip) || IN6_IS_ADDR_UNSPECIFIED(&ip);
}

bool isLoopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
        return isLoopback(reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    if (address->sa_family == AF_INET6)
        return isLoopback(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    // Other address families, such as Unix sockets, are not treated as loopback.
    return false;
}

// A host as a URL writes it: "localhost", "127.0.0.1", "[::1]".
bool isLoopbackHost(std::string host)
{
    // The brackets are taken off so that "[::1]" parses as an IPv6 address.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    in_addr v4;
    in6_addr v6;
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return isLoopback(v4);
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return isLoopback(v6);
    const QByteArray name = QByteArray::fromStdString(host).toLower();
    // The lowercase copy lets "LocalHost" match; a trailing dot is the fully qualified form, and
    // any name under localhost counts too.
    return name == "localhost" || name == "localhost." || name.endsWith(".localhost") || name.endsWith(".localhost.");
}

struct UrlParts {
    std::string scheme, host;
    int port = 0;
};

std::string urlPart(CURLU* url, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK)
        return {};
    // Lowercased so that origins compare equal whatever case the URL used; a part curl cannot give
    // comes back empty.
    const std::string value = QByteArray(text).toLower().toStdString();
    curl_free(text);
    return value;
}

UrlParts partsOf(const char* address)
{
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    // CURLU_GUESS_SCHEME lets an address without a scheme parse; a failed parse leaves the host
    // empty, which mayRequest refuses.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address, CURLU_GUESS_SCHEME) != CURLUE_OK)
        return {};
    UrlParts parts;
    parts.scheme = urlPart(url.get(), CURLUPART_SCHEME);
    parts.host = urlPart(url.get(), CURLUPART_HOST);
    parts.port = std::atoi(urlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
    return parts;
}

}  // namespace

CurlSession::CurlSession() : curl_(nullptr, &curl_easy_cleanup)
{
    // The global init runs once per process through this static and its result is kept, so a
    // failure makes every later construction throw as well.
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    if (!initialised)
        throw FetchError("libcurl could not be initialised");
    curl_.reset(curl_easy_init());
    if (!curl_)
        throw FetchError("libcurl could not make a request");
    setGuards();
}

void CurlSession::startOver()
{
    // curl_easy_reset clears every option, the guards included, so they are set again; forgetting
    // the first origin lets the next request set a new one.
    curl_easy_reset(handle());
    firstOrigin_.clear();
    setGuards();
}

void CurlSession::setGuards()
{
    curl_easy_setopt(handle(), CURLOPT_OPENSOCKETFUNCTION, &CurlSession::openSocket);
    curl_easy_setopt(handle(), CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(handle(), CURLOPT_PREREQFUNCTION, &CurlSession::beforeRequest);
    curl_easy_setopt(handle(), CURLOPT_PREREQDATA, this);
    curl_easy_setopt(handle(), CURLOPT_CLOSESOCKETFUNCTION, &CurlSession::closeSocket);
    curl_easy_setopt(handle(), CURLOPT_CLOSESOCKETDATA, this);
}

void CurlSession::acknowledgeNow() const
{
    if (socket_ == CURL_SOCKET_BAD)
        return;
    const int now = 1;
    // TCP_QUICKACK makes Linux send ACKs at once instead of delaying them; the setting does not
    // stay on, so each call applies it again.
    setsockopt(socket_, IPPROTO_TCP, TCP_QUICKACK, &now, sizeof(now));
}

curl_socket_t CurlSession::openSocket(void* session, curlsocktype, curl_sockaddr* address)
{
    const auto* ip = reinterpret_cast<const sockaddr*>(&address->addr);
    int port = 0;
    if (ip->sa_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in*>(ip)->sin_port);
    else if (ip->sa_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6*>(ip)->sin6_port);
    // Returning CURL_SOCKET_BAD makes the connection fail before a single byte is sent.
    if (isLoopback(ip) && ListeningPorts::contains(port))
        return CURL_SOCKET_BAD;
    const curl_socket_t opened = socket(address->family, address->socktype, address->protocol);
    // Only the most recent socket is kept; closeSocket clears it when that socket closes.
    static_cast<CurlSession*>(session)->socket_ = opened;
    return opened;
}

int CurlSession::closeSocket(void* session, curl_socket_t socket)
{
    auto& self = *static_cast<CurlSession*>(session);
    if (self.socket_ == socket)
        self.socket_ = CURL_SOCKET_BAD;
    return close(socket);
}

int CurlSession::beforeRequest(void* session, char*, char*, int, int)
{
    auto& self = *static_cast<CurlSession*>(session);
    char* address = nullptr;
    curl_easy_getinfo(self.handle(), CURLINFO_EFFECTIVE_URL, &address);
    // A request whose effective URL cannot be read is aborted as well.
    return address && self.mayRequest(address) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

bool CurlSession::mayRequest(const std::string& address)
{
    const UrlParts parts = partsOf(address.c_str());
    // The name is checked as well as the socket: through a proxy, the socket is
    // the proxy's, and the proxy would reach this machine's loopback for it.
    if (parts.host.empty() || (isLoopbackHost(parts.host) && ListeningPorts::contains(parts.port)))
        return false;
    const std::string origin = parts.scheme + "://" + parts.host + ":" + std::to_string(parts.port);
    if (firstOrigin_.empty())
        firstOrigin_ = origin;
    // After the first request, any later request of the handle, a followed redirect among them,
    // must keep the same scheme, host and port or it is aborted.
    return origin == firstOrigin_;
}

}  // namespace http_fetch
