// The relay server over real HTTP on 127.0.0.1, between real callers and a real
// service: what the service receives, what the caller gets back, what the page
// is told and when, who is refused, and "启动服务器" with its port.

#include "bridge/ScriptBridge.h"
#include "commands/CommandObject.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "doubles/RecordingScriptTarget.h"
#include "support/LocalHttpServer.h"
#include "support/OwnLoopbackServer.h"
#include "support/TestSupport.h"
#include "support/TricklingClient.h"
#include "transfers/TransferCommands.h"

#include <QStringList>
#include <atomic>
#include <QUrl>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using Json = nlohmann::ordered_json;
using test_support::waitUntil;

namespace {

// Status 0 and an empty body mean no reply came at all, since the fields are filled only when
// client.Post returns a response.
struct Answer {
    int status = 0;
    std::string body;
    std::string contentType;
};

// A POST of a form body from another thread, so the main thread can carry out
// the page's part meanwhile.
std::future<Answer> postAsync(int port, std::string form, httplib::Headers headers = {})
{
    // The form and headers are moved into the lambda, so they live as long as the thread that
    // sends them.
    return std::async(std::launch::async, [port, form = std::move(form), headers = std::move(headers)] {
        httplib::Client client("127.0.0.1", port);
        // The 20 s read timeout bounds each call, so a relay that never answers leaves status 0
        // instead of blocking the test forever.
        client.set_read_timeout(20, 0);
        Answer answer;
        if (auto reply = client.Post("/any/path", headers, form, "application/x-www-form-urlencoded")) {
            answer.status = reply->status;
            answer.body = reply->body;
            answer.contentType = reply->get_header_value("Content-Type");
        }
        return answer;
    });
}

std::future<Answer> getAsync(int port, std::string target)
{
    return std::async(std::launch::async, [port, target = std::move(target)] {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(20, 0);
        // With URL encoding off, the target is sent as written, so the test controls the exact
        // percent-escapes of the query.
        client.set_url_encode(false);
        Answer answer;
        if (auto reply = client.Get(target.c_str())) {
            answer.status = reply->status;
            answer.body = reply->body;
        }
        return answer;
    });
}

std::string percentEncoded(const char* utf8) { return QUrl::toPercentEncoding(QString::fromUtf8(utf8)).toStdString(); }

// A blocking get() would stop the main thread, which has to run the page's scripts while the relay
// waits for them. Polling through waitUntil keeps that thread working.
Answer waitFor(std::future<Answer>& pending)
{
    waitUntil([&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return pending.get();
}

class Relay : public ::testing::Test {
protected:
    // The service: keeps every form it receives and answers what `serviceAnswer` says.
    std::mutex serviceLock;
    std::vector<std::string> forms;
    // The default answer. Most tests compare the caller's body with it.
    std::string serviceAnswer = R"({"code":1})";
    // With echo set, the service answers with the decoded body parameter, so the test sees exactly
    // what text the relay forwarded.
    bool echo = false;
    test_support::LocalHttpServer service{[this](httplib::Server& s) {
        s.Post("/mst/api.php", [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on server threads, so forms is guarded by serviceLock and read through
            // receivedForms.
            std::lock_guard<std::mutex> hold(serviceLock);
            forms.push_back(req.body);
            res.set_content(echo ? req.get_param_value("body") : serviceAnswer, "application/json");
        });
    }};
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    RecordingDialogs dialogs;
    RecordingMainWindow window;
    // service is declared before transfers, so it is already constructed when apiAddress() reads
    // its base in this initializer.
    TransferCommands transfers{bridge, dialogs, window, nullptr, apiAddress()};

    void SetUp() override { transfers.startUp(); }

    std::string apiAddress() const { return service.base() + "mst/api.php"; }
    int port() { return transfers.relayServer().port(); }

    void start(const Json& keys)
    {
        // Port "0" lets the system pick a free port. Keys in keys are copied over the base
        // afterwards, so they can replace cmd or 端口.
        Json command = {{"cmd", "启动服务器"}, {"端口", "0"}};
        for (auto it = keys.begin(); it != keys.end(); ++it)
            command[it.key()] = it.value();
        transfers.startRelayServer(CommandObject(command));
    }
    void startRelaying(const char* commandType, const char* receiveTemplate = "onRelay('[return]','[val]')")
    {
        start({{"回传URL", apiAddress()}, {"接收事件", receiveTemplate}, {"操作类型", commandType}});
        // An ASSERT in a void helper returns only from the helper, so the test itself carries on
        // after a failed start.
        ASSERT_TRUE(transfers.relayServer().isRunning());
    }
    Answer post(const std::string& form, httplib::Headers headers = {})
    {
        auto pending = postAsync(port(), form, std::move(headers));
        return waitFor(pending);
    }
    std::vector<std::string> receivedForms()
    {
        std::lock_guard<std::mutex> hold(serviceLock);
        return forms;
    }
};

}  // namespace

// The service gets the form with cmd_type=order appended, and the caller gets the service's text
// as text/html. The page gets [return] as the answer form-encoded with lowercase hex, so { becomes
// %7b, and [val] as the body.
TEST_F(Relay, ForwardsAsTheExampleSaysByteForByte)
{
    startRelaying("order");
    const Answer answer = post("body=hello");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"code":1})");
    EXPECT_EQ(answer.contentType, "text/html");
    EXPECT_EQ(receivedForms(), std::vector<std::string>{"body=hello&cmd_type=order"});
    EXPECT_EQ(target.scripts, QStringList{"onRelay('%7b%22code%22%3a1%7d','hello')"});
}

TEST_F(Relay, TheHostSetsCmdTypeWhateverTheCallerSent)
{
    // The cases: cmd_type replaced in place; dropped when the command type is empty; appended when
    // absent; and a name in any letter case replaced at its first place in lowercase, with the
    // later duplicate dropped.
    struct Case {
        const char* commandType;
        const char* form;
        const char* forwarded;
    } cases[] = {
        {"z", "body=x&cmd_type=y&n=1", "body=x&cmd_type=z&n=1"},
        {"", "body=x&cmd_type=y&n=1", "body=x&n=1"},
        {"z", "n=1&body=x", "n=1&body=x&cmd_type=z"},
        {"z", "CMD_TYPE=y&body=x&cmd_type=w", "cmd_type=z&body=x"},
        {"", "body=x", "body=x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // forms is cleared without the lock because no request is in flight between cases.
        forms.clear();
        startRelaying(c.commandType);
        EXPECT_EQ(post(c.form).body, serviceAnswer);
        EXPECT_EQ(receivedForms(), std::vector<std::string>{c.forwarded});
    }
}

// GET query parameters are forwarded in their order with cmd_type appended, and the escapes come
// out in lowercase, as %E4 gives %e4.
TEST_F(Relay, QueryParametersAreForwardedInTheirOrder)
{
    startRelaying("t");
    auto pending = getAsync(port(), "/?a=1&body=%E4%B8%AD+x&b=%27");
    EXPECT_EQ(waitFor(pending).body, serviceAnswer);
    EXPECT_EQ(receivedForms(), std::vector<std::string>{"a=1&body=%e4%b8%ad+x&b=%27&cmd_type=t"});
}

TEST_F(Relay, ARequestWithoutBodyIsAnsweredAtOnceEvenWithoutATarget)
{
    // No 回传URL and no 操作类型 are given. The four forms are empty, another key only, an empty body,
    // and a body key without '='. Each is answered 缺少body at once, reaching neither the service
    // nor the page.
    start({{"接收事件", "onRelay('[return]','[val]')"}});
    ASSERT_TRUE(transfers.relayServer().isRunning());
    for (const char* form : {"", "n=1", "body=", "body&n=1"}) {
        SCOPED_TRACE(form);
        const Answer answer = post(form);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, "缺少body");
        EXPECT_EQ(answer.contentType, "text/html");
    }
    EXPECT_TRUE(receivedForms().empty());
    EXPECT_TRUE(target.scripts.isEmpty());
}

TEST_F(Relay, AnEmptyTemplateForwardsWithoutScript)
{
    // With an empty template the form is still forwarded, but no script runs.
    startRelaying("order", "");
    EXPECT_EQ(post("body=hello").body, serviceAnswer);
    EXPECT_EQ(receivedForms().size(), 1u);
    EXPECT_TRUE(target.scripts.isEmpty());
}

TEST_F(Relay, TheTemplateGetsTheUtf8BytesFormEncodedAndAQuoteCannotEndItsString)
{
    startRelaying("order", "onRelay('[return]','[val]')");
    echo = true;
    // echo makes [return] equal the body. Both come out as form-encoded UTF-8: 中 gives %e4%b8%ad,
    // the space +, ' %27, ; %3b, / %2f, while ( and ) stay. The single quote therefore cannot
    // close the template's '...'.
    const Answer answer = post("body=" + percentEncoded("中 a{'});alert(1)//"));
    EXPECT_EQ(answer.body, "中 a{'});alert(1)//");
    ASSERT_EQ(target.scripts.size(), 1);
    const QString encoded = "%e4%b8%ad+a%7b%27%7d)%3balert(1)%2f%2f";
    EXPECT_EQ(target.scripts[0], QStringLiteral("onRelay('%1','%1')").arg(encoded));
}

TEST_F(Relay, TextTheCodePageLacksReachesThePageAsAQuestionMark)
{
    startRelaying("order");
    echo = true;
    // The character missing from the code page turns into ?, which the form encoding then gives as
    // %3f.
    post("body=" + percentEncoded("a😀b"));  // no emoji is a GBK character
    ASSERT_EQ(target.scripts.size(), 1);
    EXPECT_EQ(target.scripts[0], "onRelay('a%3fb','a%3fb')");
}

TEST_F(Relay, AServiceThatIsDownGivesAnEmptyAnswerAndTheScriptStillRuns)
{
    // Nothing listens on port 1, yet the caller still gets 200 with an empty body, and the script
    // runs with an empty [return].
    start({{"回传URL", "http://127.0.0.1:1/mst/api.php"}, {"接收事件", "onRelay('[return]','[val]')"}});
    const Answer answer = post("body=hello");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(target.scripts, QStringList{"onRelay('','hello')"});
}

TEST_F(Relay, AnErrorStatusOrARedirectOfTheServiceGivesAnEmptyAnswer)
{
    test_support::LocalHttpServer failing{[](httplib::Server& s) {
        s.Post("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("trace", "text/plain");
        });
        s.Post("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/error"); });
    }};
    // Both give an empty answer, so the redirect is not followed to /error.
    for (const char* path : {"error", "moved"}) {
        start({{"回传URL", failing.base() + path}});
        EXPECT_EQ(post("body=hello").body, "");
    }
}

TEST_F(Relay, AServerOfTheHostItselfIsNeverTheService)
{
    test_support::OwnLoopbackServer own;
    ASSERT_TRUE(own.isRunning());
    startRelaying("order");
    // The first forward goes to the real service. This shows that a connection and session kept
    // from it do not let a later forward skip the check on the host's own server.
    EXPECT_EQ(post("body=first").body, serviceAnswer) << "a kept connection and session for the next forward";
    target.scripts.clear();
    start({{"回传URL", own.base() + "?cmd=x"}, {"接收事件", "onRelay('[return]','[val]')"}});
    const Answer answer = post("body=hello");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(target.scripts, QStringList{"onRelay('','hello')"});
    EXPECT_EQ(own.requests(), 0);
}

// With at most 3 requests per connection, forwards 0-2 share one connection and 3 opens another.
// The 1.5 s sleep passes the idle limit before 4, so 4-6 and then 7 open new ones. Four ports for
// eight forwards shows reuse, and every answer matching its body shows a closed connection is
// opened again.
TEST_F(Relay, ForwardsKeepTheirConnectionToTheServiceAndStayRightWhenTheServiceClosesIt)
{
    // Closes a connection after three requests, or once it has been idle for a second.
    std::mutex lock;
    std::set<int> callerPorts;  // one for each connection the service was reached on
    test_support::LocalHttpServer closing{[&](httplib::Server& s) {
        s.set_keep_alive_max_count(3);
        s.set_keep_alive_timeout(1);
        s.Post("/api", [&](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(lock);
            callerPorts.insert(req.remote_port);
            res.set_content(req.get_param_value("body"), "text/plain");
        });
    }};
    start({{"回传URL", closing.base() + "api"}, {"接收事件", "onRelay('[return]')"}});
    constexpr int kForwards = 8;
    QStringList expectedScripts;
    for (int i = 0; i < kForwards; ++i) {
        if (i == 4)  // the kept connection is closed by the service meanwhile
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const std::string body = "b" + std::to_string(i);
        EXPECT_EQ(post("body=" + body).body, body);
        expectedScripts << QString::fromStdString("onRelay('" + body + "')");
    }
    EXPECT_EQ(target.scripts, expectedScripts);
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_LT(callerPorts.size(), size_t(kForwards)) << "each forward opened a connection of its own";
}

// Without a start command, the target comes from the API address given at construction.
TEST_F(Relay, TheStartPageTargetIsTheServiceApi) { EXPECT_EQ(transfers.relaySettings().get().targetUrl, apiAddress()); }

TEST_F(Relay, AScriptThatCannotRunShowsTheBoxAndTheCallerStillGetsTheAnswer)
{
    // Every script throws. The expected box holds a message followed by the body's text, and the
    // caller still gets the service's answer.
    struct FailingTarget : ScriptTarget {
        void execute(const QString&) override { throw std::runtime_error("the page is gone"); }
        void processPendingEvents() override {}
    } failing;
    ScriptBridge failingBridge{failing};
    TransferCommands relayOnly{failingBridge, dialogs, window, nullptr, apiAddress()};
    relayOnly.startRelayServer(
        CommandObject(Json{{"回传URL", apiAddress()}, {"接收事件", "x('[val]')"}, {"端口", "0"}}));
    auto pending = postAsync(relayOnly.relayServer().port(), "body=" + percentEncoded("货品"));
    EXPECT_EQ(waitFor(pending).body, serviceAnswer);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("数据异常，请检查数据内容货品"));
    EXPECT_EQ(dialogs.messages[0].caption, QString::fromUtf8("系统提示"));
    EXPECT_EQ(dialogs.messages[0].icon, Dialogs::Icon::Information);
}

TEST_F(Relay, ABrowserPageOfAnySiteIsRefusedAndReachesNeitherServiceNorPage)
{
    startRelaying("order");
    // Refused in turn: an Origin of another site, the literal Origin "null", a cross-site
    // Sec-Fetch-Site, a Host naming another host, and a Host naming another port.
    const httplib::Headers refused[] = {
        {{"Origin", "http://shop.example"}}, {{"Origin", "null"}},      {{"Sec-Fetch-Site", "cross-site"}},
        {{"Host", "shop.example"}},          {{"Host", "127.0.0.1:1"}},
    };
    for (const auto& headers : refused) {
        SCOPED_TRACE(headers.begin()->first + ": " + headers.begin()->second);
        EXPECT_EQ(post("body=hello", headers).status, 403);
    }
    EXPECT_TRUE(receivedForms().empty());
    EXPECT_TRUE(target.scripts.isEmpty());
    // Sec-Fetch-Site "none" is accepted.
    EXPECT_EQ(post("body=hello", {{"Sec-Fetch-Site", "none"}}).status, 200) << "the cashier's own doing";
}

TEST_F(Relay, ManyCallersAtOnceAreAllAnsweredAndThePageHearsOfEachBeforeItsCaller)
{
    startRelaying("order", "onRelay('[val]')");
    echo = true;
    constexpr int kClients = 16;
    constexpr int kRequests = 200;
    std::mutex lock;
    std::vector<std::string> wrong;
    std::vector<std::string> answered;  // in the order the callers heard back
    std::atomic<int> finished{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Thread c sends r = c, c + 16, and so on while below 200. Threads 0-7 get 13 requests
            // and 8-15 get 12, for 200 in all, each on a fresh client.
            for (int r = c; r < kRequests; r += kClients) {
                const std::string body = "c" + std::to_string(c) + "r" + std::to_string(r);
                httplib::Client client("127.0.0.1", port());
                client.set_read_timeout(20, 0);
                auto reply = client.Post("/", "body=" + body, "application/x-www-form-urlencoded");
                std::lock_guard<std::mutex> hold(lock);
                if (!reply || reply->status != 200 || reply->body != body)
                    wrong.push_back(body + (reply ? " answered " + std::to_string(reply->status) + " " + reply->body
                                                  : " " + httplib::to_string(reply.error())));
                // Appended under the lock right after each reply, so the order in answered is the
                // order the callers heard back.
                answered.push_back(body);
            }
            ++finished;
        });
    }
    // The page's part runs here, on the main thread, while the callers wait.
    waitUntil([&] { return finished == kClients; }, std::chrono::seconds(60));
    for (auto& client : clients)
        client.join();
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong answers, the first " << wrong.front();
    ASSERT_EQ(target.scripts.size(), kRequests);
    std::map<std::string, int> placeInPage;
    for (int i = 0; i < target.scripts.size(); ++i)
        placeInPage[target.scripts[i].mid(9, target.scripts[i].size() - 11).toStdString()] = i;
    ASSERT_EQ(placeInPage.size(), size_t(kRequests)) << "each request told once";
    // Each caller heard back only after its script ran, so every caller's
    // requests stand in the page in the order it sent them.
    std::map<int, int> lastPlaceOfClient;
    for (const std::string& body : answered) {
        // substr(1) skips the 'c', and stoi stops at the 'r', so "c3r19" gives client 3.
        const int client = std::stoi(body.substr(1));
        ASSERT_TRUE(placeInPage.count(body)) << body;
        if (lastPlaceOfClient.count(client)) {
            EXPECT_GT(placeInPage[body], lastPlaceOfClient[client]) << body;
        }
        lastPlaceOfClient[client] = placeInPage[body];
    }
}

TEST_F(Relay, StartingSetsTheSettingsInEveryCaseAndAPortInUseShowsTheBox)
{
    window.setApplicationTitle(QString::fromUtf8("收银台"));
    // occupant holds a port, so starting the relay there fails. The box takes the window's title
    // as its caption, and the settings are still stored.
    test_support::LocalHttpServer occupant{[](httplib::Server&) {}};
    start({{"回传URL", "http://127.0.0.1:9/x"},
           {"接收事件", "t"},
           {"操作类型", "o"},
           {"端口", std::to_string(occupant.port())}});
    EXPECT_FALSE(transfers.relayServer().isRunning());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8("端口开启失败，端口可能正在使用"));
    EXPECT_EQ(dialogs.messages[0].caption, QString::fromUtf8("收银台"));
    EXPECT_EQ(dialogs.messages[0].icon, Dialogs::Icon::Information);
    const RelaySettings::Values settings = transfers.relaySettings().get();
    EXPECT_EQ(settings.targetUrl, "http://127.0.0.1:9/x");
    EXPECT_EQ(settings.receiveTemplate, "t");
    EXPECT_EQ(settings.commandType, "o");

    // A port that is no text fails the start the same way; one that is out of range too.
    dialogs.messages.clear();
    // A port given as a JSON number rather than text fails, and so does "70000", beyond the
    // highest port number 65535. Each shows one box.
    Json command = {{"cmd", "启动服务器"}, {"端口", 8001}};
    transfers.startRelayServer(CommandObject(command));
    start({{"端口", "70000"}});
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_FALSE(transfers.relayServer().isRunning());
}

TEST_F(Relay, ARestartMovesTheServerToTheNewPort)
{
    startRelaying("order");
    const int first = port();
    startRelaying("order");
    EXPECT_NE(port(), first);
    EXPECT_EQ(post("body=hello").body, serviceAnswer);
    httplib::Client old("127.0.0.1", first);
    EXPECT_FALSE(old.Post("/", "body=hello", "application/x-www-form-urlencoded")) << "the old port is closed";
}

// Other test programs may hold port 8000 (the relay's own default): then the
// box must say so, else the relay must listen there.
TEST_F(Relay, WithoutAUsablePortTheServerTakesPort8000)
{
    // Empty, non-numeric and spaced ports all fall back to 8000. If the relay is not running,
    // another program holds 8000, so a connection to it must succeed.
    for (const Json& port : {Json(""), Json("eight"), Json("80 00")}) {
        SCOPED_TRACE(port.dump());
        dialogs.messages.clear();
        transfers.startRelayServer(
            CommandObject(Json{{"cmd", "启动服务器"}, {"端口", port}, {"回传URL", apiAddress()}}));
        if (transfers.relayServer().isRunning()) {
            EXPECT_EQ(transfers.relayServer().port(), 8000);
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(post("body=hello").body, serviceAnswer);
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            httplib::Client busy("127.0.0.1", 8000);
            busy.set_connection_timeout(5, 0);
            EXPECT_TRUE(busy.Get("/")) << "the box came though port 8000 is free";
        }
        // Stopping frees 8000 for the next iteration.
        transfers.relayServer().stop();
    }
    dialogs.messages.clear();
    // A command with no 端口 key at all falls back to 8000 too.
    transfers.startRelayServer(CommandObject(Json{{"cmd", "启动服务器"}}));
    EXPECT_TRUE(transfers.relayServer().isRunning() ? transfers.relayServer().port() == 8000
                                                    : dialogs.messages.size() == 1u);
}

TEST_F(Relay, ARestartDoesNotWaitForAServiceThatHangs)
{
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<bool> reached{false};
    test_support::LocalHttpServer hanging{[&](httplib::Server& s) {
        s.Post("/api", [&](const httplib::Request&, httplib::Response& res) {
            reached = true;
            // The wait is bounded, so the service thread still ends if the test fails before
            // letGo.
            released.wait_for(std::chrono::seconds(20));  // until the test lets go
            res.set_content("late", "text/plain");
        });
    }};
    start({{"回传URL", hanging.base() + "api"}, {"接收事件", "onRelay('[return]')"}});
    auto pending = postAsync(port(), "body=hello");
    ASSERT_TRUE(waitUntil([&] { return bool(reached); }));
    // The restart gives up the hanging forward: its caller gets an empty body, and the page is not
    // told.
    start({{"回传URL", apiAddress()}});  // returns once the hanging forward is given up
    EXPECT_TRUE(transfers.relayServer().isRunning());
    EXPECT_EQ(waitFor(pending).body, "") << "the given-up caller hears nothing";
    EXPECT_TRUE(target.scripts.isEmpty()) << "nor is the page told";
    // Releases the held handler so the hanging server can shut down. The next post goes to the
    // fixture's service.
    letGo.set_value();
    EXPECT_EQ(post("body=hello").body, serviceAnswer);
}

TEST_F(Relay, ARestartDoesNotWaitForACallerStillSendingItsHeaders)
{
    using namespace std::chrono_literals;
    startRelaying("order");
    test_support::TricklingClient slow(port(), 200ms, 150);
    // The restart begins while the slow caller is still in its headers, after three lines have
    // gone out.
    ASSERT_TRUE(waitUntil([&] { return slow.linesSent() >= 3; }));
    startRelaying("order");  // returns once the slow caller's connection is closed
    slow.join();
    EXPECT_TRUE(slow.droppedByServer()) << "the restart waited for the caller to finish";
    EXPECT_EQ(post("body=hello").body, serviceAnswer);
}

namespace {

// A service that holds every request until let go (or for 30 s, longer than
// any caller of these tests waits), on enough threads for all of them.
struct HungService {
    std::promise<void> letGo;
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<int> reached{0};
    test_support::LocalHttpServer http{[this](httplib::Server& s) {
        // A pool of 64 threads, so every request these tests hold gets a thread of its own instead
        // of queuing behind held ones.
        s.new_task_queue = [] { return new httplib::ThreadPool(64); };
        s.Post("/api", [this](const httplib::Request&, httplib::Response& res) {
            ++reached;
            released.wait_for(std::chrono::seconds(30));
            res.set_content("late", "text/plain");
        });
    }};
    // Releasing in the destructor body lets the held handlers return before the http member is
    // destroyed.
    ~HungService() { release(); }
    void release()
    {
        // A second set_value on the promise throws, so it is skipped once the future is already
        // ready.
        if (!released.valid() || released.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            letGo.set_value();
    }
    std::string address() const { return http.base() + "api"; }
};

bool ready(std::future<Answer>& pending)
{
    return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

TEST_F(Relay, WhileEveryForwardWaitsForAHungServiceARequestWithoutBodyIsStillAnswered)
{
    HungService hung;
    start({{"回传URL", hung.address()}, {"接收事件", "onRelay('[return]')"}});
    // Eight callers more than the relay forwards at once, so eight of them wait for a place.
    constexpr int kCallers = RelayServer::kMostForwards + 8;
    std::vector<std::future<Answer>> callers;
    for (int i = 0; i < kCallers; ++i)
        callers.push_back(postAsync(port(), "body=" + std::to_string(i)));
    // Exactly kMostForwards requests reach the service while it hangs, which shows the limit.
    ASSERT_TRUE(waitUntil([&] { return hung.reached == RelayServer::kMostForwards; }));
    // A request without a body is still answered while every forward place is taken.
    auto withoutBody = getAsync(port(), "/?x=1");
    EXPECT_EQ(waitFor(withoutBody).body, "缺少body");
    EXPECT_EQ(std::count_if(callers.begin(), callers.end(), ready), 0) << "callers of the hung service were answered";
    hung.release();
    for (auto& caller : callers)
        EXPECT_EQ(waitFor(caller).body, "late") << "a caller that waited for a place was not forwarded";
    // Every caller reaches the service once places free up, including the eight that waited.
    EXPECT_EQ(hung.reached, kCallers);
}

TEST_F(Relay, AServiceThatDoesNotAnswerInTimeGivesTheEmptyAnswerAndTheScriptStillRuns)
{
    HungService hung;
    TransferLimits limits;
    // With a 1 s forward limit, the relay gives up on the hung service, answers empty, and still
    // runs the script with an empty [return]. reached equal to 1 shows a single attempt.
    limits.forward = std::chrono::seconds(1);
    TransferCommands limited{bridge, dialogs, window, nullptr, apiAddress(), limits};
    limited.startRelayServer(
        CommandObject(Json{{"回传URL", hung.address()}, {"接收事件", "onRelay('[return]','[val]')"}, {"端口", "0"}}));
    auto pending = postAsync(limited.relayServer().port(), "body=hello");
    const Answer answer = waitFor(pending);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "");
    EXPECT_EQ(target.scripts, QStringList{"onRelay('','hello')"});
    EXPECT_EQ(hung.reached, 1);
}
