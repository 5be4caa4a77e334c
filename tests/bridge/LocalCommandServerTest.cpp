// The local command server over real HTTP on 127.0.0.1: parameters, replies, and
// each request's work on the main thread before its reply.

#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/LocalCommandServer.h"
#include "platform/dialogs/RecordingDialogs.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <httplib.h>

using test_support::gbk;
using test_support::waitUntil;

namespace {

struct Reply {
    int status = 0;
    std::string body;
    std::string contentType;
};

class LocalServer : public ::testing::Test {
protected:
    CommandBuffer buffer;
    RecordingDialogs dialogs;
    std::vector<std::string> commands;
    bool allOnMainThread = true;
    JsonCommandChannel channel{buffer, dialogs, [this](const nlohmann::ordered_json& o) { commands.push_back(o.dump()); }};
    LocalCommandServer server{[this](const std::string& text) {
        allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
        channel.ProcessEnvelopeText(text);
    }};

    void SetUp() override { ASSERT_TRUE(server.start("127.0.0.1", 0)); }

    std::future<Reply> send(std::function<httplib::Result(httplib::Client&)> request)
    {
        const int port = server.port();
        return std::async(std::launch::async, [port, request] {
            httplib::Client client("127.0.0.1", port);
            client.set_url_encode(false);
            client.set_read_timeout(20, 0);
            Reply reply;
            if (auto result = request(client)) {
                reply.status = result->status;
                reply.body = result->body;
                reply.contentType = result->get_header_value("Content-Type");
            }
            return reply;
        });
    }

    // The main thread keeps running its events while the request is out.
    Reply wait(std::future<Reply>& reply)
    {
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
};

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
              "\xE8\xAF\xB7\xE5\x81\x9A" "urlencode" "\xE7\xBC\x96\xE7\xA0\x81\xEF\xBC\x81");  // 请做urlencode编码！

    buffer.append("old");
    const Reply begun = get("/?cmd=cmd_begin");
    EXPECT_EQ(begun.status, 200);
    EXPECT_EQ(begun.body, kAccepted);
    EXPECT_EQ(begun.contentType, "text/html");
    EXPECT_EQ(buffer.text(), "");

    const struct {
        const char* what;
        std::function<httplib::Result(httplib::Client&)> request;
    } invalid[] = {
        {"no parameters", [](httplib::Client& c) { return c.Get("/"); }},
        {"PUT", [](httplib::Client& c) { return c.Put("/?cmd=cmd_begin", "cmd=cmd_begin", "application/x-www-form-urlencoded"); }},
        {"invalid UTF-8", [](httplib::Client& c) { return c.Get("/any?cmd=cmd_begin&x=%C3%28"); }},
    };
    for (const auto& c : invalid) {
        buffer.append("kept");
        auto reply = send(c.request);
        const Reply r = wait(reply);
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
    EXPECT_EQ(buffer.text(), R"(cmd_body={"cmd":"a)");
    get("/?cmd=cmd_begin");
    EXPECT_EQ(post("cmd=cmd_list%3Dcmd_body%3D%7B%22cmd%22%3A%22a%26b%22%7D").body, kAccepted);
    EXPECT_EQ(buffer.text(), R"(cmd_body={"cmd":"a&b"})");
    EXPECT_EQ(get("/?CMD=cmd_end").body, kAccepted);
    EXPECT_EQ(commands, std::vector<std::string>{R"({"cmd":"a&b"})"});
    EXPECT_TRUE(allOnMainThread);
}

TEST_F(LocalServer, ChineseTextsArriveInTheCodePage)
{
    get("/?cmd=cmd_begin");
    post("cmd=cmd_list%3D%E4%B8%AD%E6%96%87");
    EXPECT_EQ(buffer.text(), gbk("中文"));
    get("/?cmd=cmd_list%3D%E4%BD%A0");
    EXPECT_EQ(buffer.text(), gbk("中文你"));
}

TEST_F(LocalServer, ParametersWithoutCmdShowAnEmptyBox)
{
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
    dialogs.onMessage = [&](const RecordingDialogs::Message&) {
        // The box is "open": events keep running, but neither reply may leave and
        // the second request must not run yet.
        second = send([](httplib::Client& c) { return c.Get("/?cmd=cmd_begin"); });
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        secondRanWhileOpen = buffer.text().empty();
        firstAnsweredWhileOpen = false;
    };
    buffer.append("x");
    auto first = send([](httplib::Client& c) { return c.Get("/?cmd=%E4%BD%A0%E5%A5%BD"); });
    const Reply firstReply = wait(first);
    EXPECT_FALSE(firstAnsweredWhileOpen);
    EXPECT_FALSE(secondRanWhileOpen);
    EXPECT_EQ(firstReply.body, kAccepted);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("你好"));
    EXPECT_EQ(wait(second).body, kAccepted);
    EXPECT_EQ(buffer.text(), "");
}

TEST(LocalCommandServerPort, APortInUseIsReported)
{
    LocalCommandServer first([](const std::string&) {});
    ASSERT_TRUE(first.start("127.0.0.1", 0));
    LocalCommandServer second([](const std::string&) {});
    EXPECT_FALSE(second.start("127.0.0.1", first.port()));
    EXPECT_FALSE(second.isRunning());
}
