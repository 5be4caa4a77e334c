// The local command server over real HTTP on 127.0.0.1: parameters, replies,
// each request's work on the main thread before its reply, who is refused, and
// how much a request may carry.

#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/LocalCommandServer.h"
#include "bridge/LocalRequestGuard.h"
#include "common/TrustedOrigins.h"
#include "doubles/RecordingDialogs.h"
#include "support/TestSupport.h"
#include "support/TricklingClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <arpa/inet.h>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using test_support::gbk;
using test_support::waitUntil;

namespace {

// Holds what a test reads back from one request; status stays 0 when the connection or request
// failed or no status line could be read, so a failure shows up as a wrong status rather than as
// an exception.
struct Reply {
    int status = 0;
    std::string body;
    std::string contentType;
    httplib::Headers headers;

    // Returns one value stored under that name, or an empty string when the reply has none, so a
    // test can expect "" for a header that must not be sent.
    std::string header(const char* name) const
    {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// A request written byte for byte, for what httplib's client will not send (no
// Host header at all), in pieces `pause` apart; the status is read from the
// reply's first line.
Reply sendRaw(int port, const std::vector<std::string>& pieces, std::chrono::milliseconds pause = {})
{
    Reply reply;
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    // A 20 second receive limit keeps the read loop below from blocking for ever if the server
    // never closes the connection; recv then fails and the loop ends with what arrived so far.
    timeval limit{20, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    // If connect fails, sent is false, no piece is written and the reply keeps status 0.
    bool sent = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    for (size_t i = 0; sent && i < pieces.size(); ++i) {
        // The pause comes only between pieces, never before the first one, so a single-piece
        // request goes out at once.
        if (i > 0)
            std::this_thread::sleep_for(pause);
        // MSG_NOSIGNAL makes a send on a connection the server already closed return an error
        // instead of raising SIGPIPE; a short or failed send stops the remaining pieces.
        sent = ::send(socket, pieces[i].data(), pieces[i].size(), MSG_NOSIGNAL) == ssize_t(pieces[i].size());
    }
    if (sent) {
        std::string received;
        char piece[4096];
        // Reads until the server closes the connection, recv fails or the receive limit passes, so
        // everything the server wrote on this connection ends up in one string.
        for (ssize_t n; (n = ::recv(socket, piece, sizeof(piece), 0)) > 0;)
            received.append(piece, size_t(n));
        // A prefix test: only a reply starting "HTTP/1.1 " gets a status, e.g. "HTTP/1.1 403
        // Forbidden" gives 403 because atoi stops at the space; any other start leaves 0.
        if (received.rfind("HTTP/1.1 ", 0) == 0)
            reply.status = std::atoi(received.c_str() + 9);
        // The body is everything after the first blank line; if the server answered a second
        // request on the same connection, that second reply's status line would appear inside this
        // body.
        const size_t bodyStart = received.find("\r\n\r\n");
        if (bodyStart != std::string::npos)
            reply.body = received.substr(bodyStart + 4);
    }
    ::close(socket);
    return reply;
}

// The whole request in one piece, with no pause.
Reply sendRaw(int port, const std::string& request) { return sendRaw(port, std::vector<std::string>{request}); }

// The server hands each request's text to the channel, which appends list commands to the buffer
// and passes each dispatched object to the lambda that records it in commands, so a test can check
// what ran by its JSON text.
class LocalServer : public ::testing::Test {
protected:
    CommandBuffer buffer;
    RecordingDialogs dialogs;
    std::vector<std::string> commands;
    // Starts true and is and-ed on every handler call, so one call off the application's thread
    // leaves it false for the rest of the test.
    bool allOnMainThread = true;
    // Dumping an ordered_json keeps the object's key order, which lets dispatchedCase compare the
    // recorded text exactly.
    JsonCommandChannel channel{buffer, dialogs,
                               [this](const nlohmann::ordered_json& o) { commands.push_back(o.dump()); }};
    LocalCommandServer server{[this](const std::string& text) {
        allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
        channel.processEnvelopeText(text);
    }};

    // Port 0 lets the system pick a free port; tests read it back through server.port().
    void SetUp() override { ASSERT_TRUE(server.start("127.0.0.1", 0)); }

    // The request runs on its own thread so the main thread stays free to run the events the
    // server's work needs; URL encoding is off so each target goes out with its escapes exactly as
    // written.
    std::future<Reply> send(std::function<httplib::Result(httplib::Client&)> request)
    {
        const int port = server.port();
        return std::async(std::launch::async, [port, request] {
            httplib::Client client("127.0.0.1", port);
            client.set_url_encode(false);
            client.set_read_timeout(20, 0);
            Reply reply;
            // A failed Result leaves the Reply at its defaults, status 0 and empty body.
            if (auto result = request(client)) {
                reply.status = result->status;
                reply.body = result->body;
                reply.contentType = result->get_header_value("Content-Type");
                reply.headers = result->headers;
            }
            return reply;
        });
    }

    Reply sendAndWait(std::function<httplib::Result(httplib::Client&)> request)
    {
        auto reply = send(std::move(request));
        return wait(reply);
    }

    // The main thread keeps running its events while the request is out.
    Reply wait(std::future<Reply>& reply)
    {
        // Polls the future with a zero wait so waitUntil can keep processing events; if it gives
        // up, the failure is recorded and get() still blocks until the request thread returns.
        EXPECT_TRUE(waitUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return reply.get();
    }

    Reply get(const std::string& target)
    {
        auto reply = send([target](httplib::Client& c) { return c.Get(target.c_str()); });
        return wait(reply);
    }

    Reply post(const std::string& body, const char* type = "application/x-www-form-urlencoded")
    {
        auto reply = send([body, type](httplib::Client& c) { return c.Post("/", body, type); });
        return wait(reply);
    }

    Reply sendRawAndWait(const std::string& request)
    {
        // The raw request runs on a worker thread for the same reason as send: the main thread
        // must stay free to process events.
        auto reply = std::async(std::launch::async, [port = server.port(), request] { return sendRaw(port, request); });
        return wait(reply);
    }

    // Starts the server again, now with a guard built from these origins and token; the port comes
    // from the system again, so Host values must be built with hostWithPort after this call.
    void restartWith(std::vector<std::string> trustedAddresses, std::string token = {})
    {
        ASSERT_TRUE(server.start("127.0.0.1", 0, LocalRequestGuard(TrustedOrigins(trustedAddresses), token)));
    }

    std::string hostWithPort(const std::string& name) const { return name + ":" + std::to_string(server.port()); }
};

// A command whose dispatched object names the case, to tell which ones ran.
std::string commandQuery(int index) { return "/?cmd=cmd_body%3D%7B%22case%22%3A" + std::to_string(index) + "%7D"; }

// The text the channel records for commandQuery(index): for 3 the query decodes to
// cmd=cmd_body={"case":3} and the dispatched object dumps to {"case":3}.
std::string dispatchedCase(int index) { return R"({"case":)" + std::to_string(index) + "}"; }

// True when the command carrying that case number was dispatched at least once.
bool ran(const std::vector<std::string>& commands, int index)
{
    return std::find(commands.begin(), commands.end(), dispatchedCase(index)) != commands.end();
}

// The fixed accepted body; its 39 bytes are checked in the first test.
const std::string kAccepted = R"(returnjson({ "code": "1","msg": "ok" }))";

}  // namespace

TEST_F(LocalServer, RepliesTheFixedBodiesByteForByte)
{
    EXPECT_EQ(kAccepted.size(), 39u);
    EXPECT_EQ(LocalCommandServer::invalidRequestBody(),
              "\xE8\xAF\xB7\xE6\xB1\x82\xE6\x97\xA0\xE6\x95\x88\xEF\xBC\x8C"  // 请求无效，
              "\xE6\x89\x80\xE6\x9C\x89\xE7\x9A\x84\xE8\xAF\xB7\xE6\xB1\x82\xE7\xBC\x96\xE7\xA0\x81"
              "\xE5\xBF\x85\xE9\xA1\xBB\xE4\xB8\xBA"  // 所有的请求编码必须为
              "UTF-8"
              "\xE6\xA0\xBC\xE5\xBC\x8F\xEF\xBC\x8C"  // 格式，
              "url\xE9\x87\x8C\xE7\x9A\x84\xE6\x89\x80\xE6\x9C\x89\xE5\x8F\x82\xE6\x95\xB0\xE5\x80\xBC"
              "\xE8\xAF\xB7\xE5\x81\x9A"
              "urlencode"
              "\xE7\xBC\x96\xE7\xA0\x81\xEF\xBC\x81");  // 请做urlencode编码！

    // The buffer starts non-empty so the test can see cmd_begin empty it.
    buffer.append("old");
    const Reply begun = get("/?cmd=cmd_begin");
    EXPECT_EQ(begun.status, 200);
    EXPECT_EQ(begun.body, kAccepted);
    EXPECT_EQ(begun.contentType, "text/html");
    EXPECT_EQ(buffer.text(), "");

    // Each of these requests must be answered with the invalid-request body and must leave the
    // buffer alone.
    const struct {
        const char* what;
        std::function<httplib::Result(httplib::Client&)> request;
    } invalid[] = {
        {"no parameters", [](httplib::Client& c) { return c.Get("/"); }},
        {"PUT",
         [](httplib::Client& c) {
             return c.Put("/?cmd=cmd_begin", "cmd=cmd_begin", "application/x-www-form-urlencoded");
         }},
        {"invalid UTF-8", [](httplib::Client& c) { return c.Get("/any?cmd=cmd_begin&x=%C3%28"); }},
    };
    for (const auto& c : invalid) {
        // One "kept" per case; the check after the loop expects exactly three copies, so none of
        // the requests cleared or added to the buffer.
        buffer.append("kept");
        auto reply = send(c.request);
        const Reply r = wait(reply);
        // An invalid request still gets status 200; only its body tells it apart.
        EXPECT_EQ(r.status, 200) << c.what;
        EXPECT_EQ(r.body, LocalCommandServer::invalidRequestBody()) << c.what;
        EXPECT_EQ(r.contentType, "text/html") << c.what;
    }
    EXPECT_EQ(buffer.text(), "keptkeptkept");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LocalServer, AnEncodedAmpersandCutsAGetValueButNotAPostOne)
{
    get("/?cmd=cmd_begin");
    get("/?cmd=cmd_list%3Dcmd_body%3D%7B%22cmd%22%3A%22a%26b%22%7D");
    // In a GET the decoded %26 splits the value, so only the text before it reaches the buffer.
    EXPECT_EQ(buffer.text(), R"(cmd_body={"cmd":"a)");
    get("/?cmd=cmd_begin");
    // The same text posted as a form keeps a&b whole, since the POST value is decoded only after
    // the body is split at its real ampersands.
    EXPECT_EQ(post("cmd=cmd_list%3Dcmd_body%3D%7B%22cmd%22%3A%22a%26b%22%7D").body, kAccepted);
    EXPECT_EQ(buffer.text(), R"(cmd_body={"cmd":"a&b"})");
    // CMD in capitals still counts as the cmd parameter; cmd_end dispatches the buffered body,
    // which holds only the POSTed list because cmd_begin cleared the cut GET one.
    EXPECT_EQ(get("/?CMD=cmd_end").body, kAccepted);
    EXPECT_EQ(commands, std::vector<std::string>{R"({"cmd":"a&b"})"});
    EXPECT_TRUE(allOnMainThread);
}

TEST_F(LocalServer, ChineseTextsArriveInTheCodePage)
{
    get("/?cmd=cmd_begin");
    // The UTF-8 text arrives in the buffer converted to the code page.
    post("cmd=cmd_list%3D%E4%B8%AD%E6%96%87");
    EXPECT_EQ(buffer.text(), gbk("中文"));
    get("/?cmd=cmd_list%3D%E4%BD%A0");
    // A second list appends to the first, so the buffer ends with both texts.
    EXPECT_EQ(buffer.text(), gbk("中文你"));
}

TEST_F(LocalServer, ParametersWithoutCmdShowAnEmptyBox)
{
    // Parameters without cmd are still accepted, and a message box with empty text and the fixed
    // caption is shown.
    EXPECT_EQ(get("/?a=1&b=2").body, kAccepted);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString());
    EXPECT_EQ(dialogs.messages[0].caption, QStringLiteral("系统提示"));
}

TEST_F(LocalServer, APlainTextIsAnsweredOnlyAfterItsBoxIsClosedAndRequestsRunOneAtATime)
{
    std::future<Reply> second;
    bool firstAnsweredWhileOpen = true;
    bool secondRanWhileOpen = true;
    // Runs while the box is shown; a second request is sent from inside it and events are
    // processed for 300 ms, long enough for the server to hand over that request if it did not
    // wait for the box.
    dialogs.onMessage = [&](const RecordingDialogs::Message&) {
        // The box is "open": events keep running, but neither reply may leave and
        // the second request must not run yet.
        second = send([](httplib::Client& c) { return c.Get("/?cmd=cmd_begin"); });
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The buffer still holds "x" unless the second request's cmd_begin has already run.
        secondRanWhileOpen = buffer.text().empty();
        // Set only once the box callback finishes, so it stays true if no box was ever shown.
        firstAnsweredWhileOpen = false;
    };
    // Gives the second request's cmd_begin something visible to clear.
    buffer.append("x");
    // The decoded value is plain text rather than a command, so it is shown in a box.
    auto first = send([](httplib::Client& c) { return c.Get("/?cmd=%E4%BD%A0%E5%A5%BD"); });
    const Reply firstReply = wait(first);
    EXPECT_FALSE(firstAnsweredWhileOpen);
    EXPECT_FALSE(secondRanWhileOpen);
    EXPECT_EQ(firstReply.body, kAccepted);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("你好"));
    // Once the box has closed the second request runs, and its cmd_begin empties the buffer.
    EXPECT_EQ(wait(second).body, kAccepted);
    EXPECT_EQ(buffer.text(), "");
}

TEST(LocalCommandServerPort, APortInUseIsReported)
{
    // Neither server's handler does anything; only binding is tested here.
    LocalCommandServer first([](const std::string&) {});
    ASSERT_TRUE(first.start("127.0.0.1", 0));
    LocalCommandServer second([](const std::string&) {});
    // The first server still holds this port, so the second start fails and leaves the second
    // server stopped.
    EXPECT_FALSE(second.start("127.0.0.1", first.port()));
    EXPECT_FALSE(second.isRunning());
}

TEST_F(LocalServer, RequestsABrowserSendsForAnotherSiteAreRefusedAndTheTillsProgramsAreServed)
{
    // The page origin trusted by the guard in this test.
    restartWith({"https://shop.example"});
    const std::string host = hostWithPort("127.0.0.1");
    // A port other than the server's: one below it, or 2 when the server's port is 1.
    const std::string otherPort = "127.0.0.1:" + std::to_string(server.port() == 1 ? 2 : server.port() - 1);
    const struct {
        const char* what;
        httplib::Headers headers;
        bool post;
        int status;
    } cases[] = {
        {"a program's plain request", {}, false, 200},
        {"a program's plain form post", {}, true, 200},
        {"a program naming localhost", {{"Host", hostWithPort("LocalHost")}}, false, 200},
        {"a program naming the IPv6 loopback", {{"Host", hostWithPort("[::1]")}}, false, 200},
        {"a program naming another loopback address", {{"Host", hostWithPort("127.8.9.10")}}, false, 200},
        {"the cashier typing the address", {{"Sec-Fetch-Site", "none"}}, false, 200},
        {"a page of the server's own origin", {{"Sec-Fetch-Site", "same-origin"}}, false, 200},
        {"a trusted page's fetch", {{"Origin", "https://shop.example"}, {"Sec-Fetch-Site", "cross-site"}}, true, 200},
        {"a rebound name with its page's Origin",
         {{"Host", hostWithPort("attacker.example")}, {"Origin", "http://" + hostWithPort("attacker.example")}},
         true,
         403},
        {"a rebound name alone", {{"Host", hostWithPort("attacker.example")}}, false, 403},
        {"a name that only starts like localhost", {{"Host", hostWithPort("localhost.attacker.example")}}, false, 403},
        {"an IPv6 address that is not loopback", {{"Host", hostWithPort("[::2]")}}, false, 403},
        {"a short form of a loopback address", {{"Host", hostWithPort("127.1")}}, false, 403},
        {"a loopback name with another port", {{"Host", otherPort}}, false, 403},
        {"a loopback name without a port", {{"Host", "127.0.0.1"}}, false, 403},
        {"a second Host header", {{"Host", host}, {"Host", hostWithPort("attacker.example")}}, false, 403},
        {"an untrusted page's form post",
         {{"Origin", "http://attacker.example"}, {"Sec-Fetch-Site", "cross-site"}},
         true,
         403},
        {"an untrusted Origin alone", {{"Origin", "http://attacker.example"}}, false, 403},
        {"a sandboxed frame or a local file", {{"Origin", "null"}}, true, 403},
        {"a trusted site on another port", {{"Origin", "https://shop.example:8443"}}, true, 403},
        {"a trusted and an untrusted Origin",
         {{"Origin", "https://shop.example"}, {"Origin", "http://attacker.example"}},
         true,
         403},
        {"an image on another site's page", {{"Sec-Fetch-Site", "cross-site"}}, false, 403},
        {"an image on a page of the same site", {{"Sec-Fetch-Site", "same-site"}}, false, 403},
        {"a link followed from another site",
         {{"Sec-Fetch-Site", "cross-site"}, {"Sec-Fetch-Mode", "navigate"}},
         false,
         403},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case carries its own case number, so ran() tells whether that case's command was
        // dispatched.
        const std::string target = commandQuery(++index);
        const Reply reply = sendAndWait([&](httplib::Client& client) {
            // The POST body is empty; the command travels in the query either way.
            return c.post ? client.Post(target.c_str(), c.headers, "", "application/x-www-form-urlencoded")
                          : client.Get(target.c_str(), c.headers);
        });
        EXPECT_EQ(reply.status, c.status);
        // A request runs exactly when it is answered 200.
        EXPECT_EQ(ran(commands, index), c.status == 200);
        // A refused request gets an empty body.
        EXPECT_EQ(reply.body, c.status == 200 ? kAccepted : "");
    }
    // HTTP/1.0 programs may send no Host at all; a browser always sends one.
    const Reply withoutHost = sendRawAndWait("GET " + commandQuery(++index) + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(withoutHost.status, 200);
    EXPECT_EQ(withoutHost.body, kAccepted);
    EXPECT_TRUE(ran(commands, index));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LocalServer, ARefusedRequestsUnreadBodyIsNeverTakenForTheNextRequest)
{
    restartWith({"https://shop.example"});
    // What a text/plain form on another site can post: a whole request without
    // browser headers where the server's first read of 4 KB ends, then enough
    // to keep the connection readable.
    const std::string inner = "GET " + commandQuery(1) + " HTTP/1.1\r\nHost: " + hostWithPort("127.0.0.1") + "\r\n\r\n";
    const std::string head =
        "POST / HTTP/1.1\r\nHost: " + hostWithPort("127.0.0.1") +
        "\r\nOrigin: http://attacker.example\r\nContent-Type: text/plain\r\nContent-Length: 99999\r\n\r\n";
    // Pads the body so that head plus padding is exactly 4096 bytes and the inner request starts
    // where that first read ends; a 180 byte head gets 3916 bytes of padding.
    std::string body = std::string(4096 - head.size(), 'a') + inner;
    // Fills the body up to the 99999 bytes its Content-Length states.
    body += std::string(99999 - body.size(), 'a');
    const Reply reply = sendRawAndWait(head + body);
    EXPECT_EQ(reply.status, 403);
    EXPECT_FALSE(ran(commands, 1));
    // The raw read collects everything the server sent on the connection, so a status line here
    // would mean the inner request was answered too.
    EXPECT_EQ(reply.body.find("HTTP/1.1"), std::string::npos);  // no second reply
}

TEST_F(LocalServer, OnlyTrustedPagesMayAskFirstAndReadTheReplies)
{
    // The second trusted address ends in a slash, while the Origin sent in the second case does
    // not; that case expects 204, so the two match.
    restartWith({"https://shop.example", "http://127.0.0.1:8765/"});
    const struct {
        const char* what;
        const char* method;
        httplib::Headers headers;
        int status;
        const char* allowOrigin;
        const char* allowPrivateNetwork;
    } cases[] = {
        {"a trusted page asking before a post with the token",
         "OPTIONS",
         {{"Origin", "https://shop.example"},
          {"Access-Control-Request-Method", "POST"},
          {"Access-Control-Request-Headers", "x-till-token"}},
         204,
         "https://shop.example",
         ""},
        {"a trusted page asking to reach the till's own address",
         "OPTIONS",
         {{"Origin", "http://127.0.0.1:8765"},
          {"Access-Control-Request-Method", "POST"},
          {"Access-Control-Request-Private-Network", "true"}},
         204,
         "http://127.0.0.1:8765",
         "true"},
        {"an untrusted page asking",
         "OPTIONS",
         {{"Origin", "http://attacker.example"}, {"Access-Control-Request-Method", "POST"}},
         403,
         "",
         ""},
        {"a question without an Origin", "OPTIONS", {{"Access-Control-Request-Method", "POST"}}, 403, "", ""},
        {"a trusted Origin through a rebound name",
         "OPTIONS",
         {{"Host", hostWithPort("attacker.example")},
          {"Origin", "https://shop.example"},
          {"Access-Control-Request-Method", "POST"}},
         403,
         "",
         ""},
        {"a trusted page's request", "GET", {{"Origin", "https://shop.example"}}, 200, "https://shop.example", ""},
        {"a program's request", "GET", {}, 200, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = sendAndWait([&](httplib::Client& client) {
            // Only GET and OPTIONS requests are sent in this table.
            return std::string(c.method) == "GET" ? client.Get("/?cmd=cmd_begin", c.headers)
                                                  : client.Options("/?cmd=cmd_begin", c.headers);
        });
        EXPECT_EQ(reply.status, c.status);
        // An empty expectation means the header is absent, since header() returns "" for a missing
        // name.
        EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), c.allowOrigin);
        EXPECT_EQ(reply.header("Access-Control-Allow-Private-Network"), c.allowPrivateNetwork);
        // Every preflight answer names the allowed methods and headers and varies by Origin.
        if (c.status == 204) {
            EXPECT_EQ(reply.header("Access-Control-Allow-Methods"), "GET, POST");
            EXPECT_EQ(reply.header("Access-Control-Allow-Headers"), "Content-Type, X-Till-Token");
            EXPECT_EQ(reply.header("Vary"), "Origin");
        }
    }
    // A plain OPTIONS from a program is no question; it carries no parameters, as before.
    EXPECT_EQ(sendAndWait([](httplib::Client& client) { return client.Options("/?cmd=cmd_begin"); }).body,
              LocalCommandServer::invalidRequestBody());
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LocalServer, WithATokenSetEveryRequestMustCarryItInItsHeader)
{
    // The token holds non-ASCII bytes, so the comparison works on its bytes; the wrong token below
    // differs only in its last byte.
    const std::string token = "s3cret-\xE4\xBB\xA4\xE7\x89\x8C";  // UTF-8 "s3cret-令牌"
    restartWith({"https://shop.example"}, token);
    // Only the exact token, sent once in the header, passes, and only from a program or a trusted
    // page; the lower-case header name in the program case shows the header name matches without
    // case.
    const struct {
        const char* what;
        httplib::Headers headers;
        std::string query;
        int status;
    } cases[] = {
        {"no token", {}, "", 403},
        {"a wrong token of the same length", {{"X-Till-Token", "s3cret-\xE4\xBB\xA4\xE7\x89\x8D"}}, "", 403},
        {"the token's beginning", {{"X-Till-Token", "s3cret-"}}, "", 403},
        {"the token and more", {{"X-Till-Token", token + "x"}}, "", 403},
        {"the token as a parameter", {}, "&X-Till-Token=s3cret-%E4%BB%A4%E7%89%8C", 403},
        {"the token twice", {{"X-Till-Token", token}, {"X-Till-Token", token}}, "", 403},
        {"the token from an untrusted page", {{"X-Till-Token", token}, {"Origin", "http://attacker.example"}}, "", 403},
        {"the token from a program", {{"x-till-token", token}}, "", 200},
        {"the token from a trusted page", {{"X-Till-Token", token}, {"Origin", "https://shop.example"}}, "", 200},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The query suffix is empty except in the case that sends the token as a parameter.
        const std::string target = commandQuery(++index) + c.query;
        const Reply reply = sendAndWait([&](httplib::Client& client) { return client.Get(target.c_str(), c.headers); });
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(ran(commands, index), c.status == 200);
    }
    // Browsers never send the token with their question; answering it runs nothing.
    const Reply question = sendAndWait([](httplib::Client& client) {
        // A preflight with a trusted Origin gets 204 without the token.
        return client.Options("/", {{"Origin", "https://shop.example"}, {"Access-Control-Request-Method", "POST"}});
    });
    EXPECT_EQ(question.status, 204);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LocalServer, ARequestOverTheSizeCapsIsRefusedAndOneAtTheCapWorks)
{
    const std::string prefix = "cmd=cmd_list%3D";
    // Sized so that prefix plus piece is exactly kMaxBodyBytes: the posted form sits at the cap
    // and one more byte goes over it.
    const std::string piece(LocalCommandServer::kMaxBodyBytes - prefix.size(), 'a');
    get("/?cmd=cmd_begin");
    const struct {
        const char* what;
        std::function<httplib::Result(httplib::Client&)> request;
        int status;
    } refused[] = {
        {"a form one byte over the cap",
         [&](httplib::Client& c) { return c.Post("/", prefix + piece + "a", "application/x-www-form-urlencoded"); },
         413},
        {"a text over the cap",
         [&](httplib::Client& c) { return c.Post("/?cmd=cmd_list%3Db", prefix + piece + "a", "text/plain"); }, 413},
        {"a request line over 8 KB",
         [](httplib::Client& c) { return c.Get(("/?cmd=cmd_list%3D" + std::string(8192, 'b')).c_str()); }, 414},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sendAndWait(c.request).status, c.status);
    }
    // This cpp-httplib reads a chunked body whole whatever the cap, so a body must state its length.
    EXPECT_EQ(sendRawAndWait("POST /?cmd=cmd_list%3Db HTTP/1.1\r\nHost: " + hostWithPort("127.0.0.1") +
                             "\r\nTransfer-Encoding: chunked\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n"
                             "10\r\ncmd=cmd_list%3Db\r\n0\r\n\r\n")
                  .status,
              411);
    // cmd_begin emptied the buffer, and none of the refused requests added to it.
    EXPECT_EQ(buffer.text(), "");

    const Reply atTheCap = post(prefix + piece);
    EXPECT_EQ(atTheCap.status, 200);
    EXPECT_EQ(atTheCap.body, kAccepted);
    // EXPECT_TRUE on the comparison keeps a failure from printing both long strings; the buffer
    // holds the decoded list value, the piece without its prefix.
    EXPECT_TRUE(buffer.text() == piece);
    EXPECT_TRUE(dialogs.messages.empty());
}

// A program that sends its headers a line at a time, never finishing, holds
// neither a stop nor a connection of its own for long; one that finishes its
// headers at an ordinary pace is served.
TEST_F(LocalServer, AClientThatNeverFinishesItsHeadersHoldsNeitherTheStopNorItsConnection)
{
    using namespace std::chrono_literals;
    // Kept so the server can be started again on the same port after stop.
    const int port = server.port();
    {
        // Longer than the server would ever wait for headers.
        test_support::TricklingClient slow(port, 200ms, 150);
        // Waits until the slow client is sending its headers, so its connection is open while the
        // others are tested.
        ASSERT_TRUE(waitUntil([&] { return slow.linesSent() >= 3; }));
        EXPECT_EQ(get(commandQuery(1)).body, kAccepted) << "others are served meanwhile";
        // Stops the server while the slow client is still in its headers; the stop must close that
        // connection rather than wait for it.
        server.stop();
        slow.join();
        EXPECT_TRUE(slow.droppedByServer()) << "the stop waited for the client instead of closing its connection";
    }
    // Starting again on the same port shows the stop released it.
    ASSERT_TRUE(server.start("127.0.0.1", port)) << "the port is free again";
    EXPECT_EQ(get(commandQuery(2)).body, kAccepted);
    {
        // No stop this time: the server must give up on the endless headers by itself.
        test_support::TricklingClient slow(port, 200ms, 150);
        slow.join();
        EXPECT_TRUE(slow.droppedByServer()) << "headers that never end keep their connection";
    }
    // A line a second: slow, but the headers are all in before the server gives up.
    auto inTime = std::async(std::launch::async, [port, host = hostWithPort("127.0.0.1")] {
        return sendRaw(
            port, {"GET " + commandQuery(3) + " HTTP/1.1\r\n", "Host: " + host + "\r\n", "X-Pace: 1\r\n", "\r\n"}, 1s);
    });
    EXPECT_EQ(wait(inTime).body, kAccepted);
    EXPECT_TRUE(ran(commands, 1));
    EXPECT_TRUE(ran(commands, 2));
    EXPECT_TRUE(ran(commands, 3));
}
