// The debug console's token check against a real HTTP server on 127.0.0.1.

#include "doubles/RecordingDialogs.h"
#include "host/DebugConsole.h"
#include "support/LocalHttpServer.h"
#include "support/OwnLoopbackServer.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace {

// A token-check endpoint that answers a set body and remembers each request.
class TokenServer {
public:
    // Releases any stalled request before the members are destroyed, so a handler waiting in
    // answerRequest returns instead of touching freed state.
    ~TokenServer() { release(); }

    // Ends in "token=", so the token is the last value of the query.
    std::string address() const { return server_.base() + "token_check.php?token="; }
    void answer(const std::string& body)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = body;
    }
    void stall()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stall_ = true;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stall_ = false;
        }
        released_.notify_all();
    }
    std::vector<std::string> tokens()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return tokens_;
    }
    std::vector<std::string> targets()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return targets_;
    }
    std::vector<std::string> agents()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return agents_;
    }

private:
    // Runs on the server's thread. It records the token, the raw target and the User-Agent before
    // any stall, so a request that times out is still counted.
    void answerRequest(const httplib::Request& req, httplib::Response& res)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        tokens_.push_back(req.get_param_value("token"));
        targets_.push_back(req.target);
        agents_.push_back(req.get_header_value("User-Agent"));
        if (stall_)
            released_.wait_for(lock, std::chrono::seconds(10), [this] { return !stall_; });
        res.set_content(body_, "text/plain");
    }

    // Guards every field below, which are shared between the test thread and the server's handler.
    std::mutex mutex_;
    std::condition_variable released_;
    bool stall_ = false;
    std::string body_;
    std::vector<std::string> tokens_, targets_, agents_;
    // Last, so it stops before the state its requests use goes away.
    test_support::LocalHttpServer server_{[this](httplib::Server& s) {
        s.Get("/token_check.php",
              [this](const httplib::Request& req, httplib::Response& res) { answerRequest(req, res); });
    }};
};

class DebugConsoleTest : public ::testing::Test {
protected:
    TokenServer server;
    RecordingDialogs dialogs;
    int devToolsOpened = 0;

    // Builds a fresh console for each call. Its callback counts openings of the tools in
    // devToolsOpened.
    DebugConsole console(const std::string& address, long timeoutMs = DebugConsole::kCheckTimeoutMs)
    {
        return DebugConsole(
            dialogs, address, [this] { ++devToolsOpened; }, timeoutMs);
    }
    // Types `token` into the input box and runs the action.
    void runWithToken(const std::optional<QString>& token)
    {
        // Queued as the next answer of the input box. std::nullopt is the cancel case tested
        // below.
        dialogs.inputAnswers.push_back(token);
        console(server.address()).askTokenAndOpen();
    }
    bool refused() const
    {
        // True only for exactly one information message with this text and caption. Any extra
        // message makes it false.
        return dialogs.messages.size() == 1 && dialogs.messages[0].text == QStringLiteral("无效Token") &&
               dialogs.messages[0].caption == QStringLiteral("系统提示") &&
               dialogs.messages[0].icon == Dialogs::Icon::Information;
    }
};

}  // namespace

TEST_F(DebugConsoleTest, AsksForTheTokenInTheInputBox)
{
    runWithToken(std::nullopt);
    ASSERT_EQ(dialogs.inputs.size(), 1u);
    EXPECT_EQ(dialogs.inputs[0].caption, QStringLiteral("程序调试"));
    EXPECT_EQ(dialogs.inputs[0].prompt, QStringLiteral("请输入Token         "));  // nine blanks
    EXPECT_EQ(dialogs.inputs[0].defaultText, QString());
}

TEST_F(DebugConsoleTest, RepliesAcceptedOnlyWithALineCodeOne)
{
    const struct {
        const char* reply;
        bool accepted;
    } cases[] = {
        {"code=1\r\n", true},
        {"msg=ok\r\ncode=1\r\nuser=support\r\n", true},
        {"code=1", false},  // no CR LF after the value
        {"code=1\n", false},
        {"code=0\r\n", false},
        {"code=11\r\n", false},
        {"code= 1\r\n", false},
        {"", false},
        {"<html>not found</html>", false},
    };
    // Messages and the counter are reset for each case so every reply is judged alone. The
    // server's token list keeps growing, one entry per case.
    for (const auto& c : cases) {
        server.answer(c.reply);
        dialogs.messages.clear();
        devToolsOpened = 0;
        runWithToken(QStringLiteral("t"));
        EXPECT_EQ(devToolsOpened, c.accepted ? 1 : 0) << c.reply;
        if (c.accepted)
            EXPECT_TRUE(dialogs.messages.empty()) << c.reply;
        else
            EXPECT_TRUE(refused()) << c.reply;
    }
    // Every case, accepted or refused, reached the server exactly once.
    EXPECT_EQ(server.tokens().size(), std::size(cases));
}

TEST_F(DebugConsoleTest, AcceptedTwiceOpensTheToolsTwice)
{
    server.answer("code=1\r\n");
    runWithToken(QStringLiteral("t"));
    runWithToken(QStringLiteral("t"));
    EXPECT_EQ(devToolsOpened, 2);
}

TEST_F(DebugConsoleTest, CancelOrAnEmptyTokenSendsNoRequest)
{
    server.answer("code=1\r\n");
    runWithToken(std::nullopt);
    runWithToken(QString());
    EXPECT_TRUE(server.tokens().empty());
    EXPECT_EQ(devToolsOpened, 0);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DebugConsoleTest, TheTokenArrivesExactlyAsTyped)
{
    server.answer("code=0\r\n");
    // The second token holds &, =, #, a blank, + and %, and the third is not ASCII.
    const QString tokens[] = {QStringLiteral("abc123"), QStringLiteral("a&token=x#frag b+c%41"),
                              QStringLiteral("支持-令牌")};
    for (const QString& token : tokens)
        runWithToken(token);
    const auto seen = server.tokens();
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(QString::fromStdString(seen[i]), tokens[i]);
    // Nothing typed can add a parameter to the request.
    EXPECT_EQ(server.targets()[1], "/token_check.php?token=a%26token%3Dx%23frag%20b%2Bc%2541");
    EXPECT_EQ(server.agents()[0], "");  // no agent name
}

TEST_F(DebugConsoleTest, AnUnreachableServiceRefuses)
{
    // A port the system just handed out and that nobody listens on.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 in the zeroed address lets the system choose a free port, which getsockname then
    // reads back. Closing the socket leaves that port with no listener.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(fd);
    const int closedPort = ntohs(address.sin_port);
    dialogs.inputAnswers.push_back(QStringLiteral("t"));
    console("http://127.0.0.1:" + std::to_string(closedPort) + "/token_check.php?token=").askTokenAndOpen();
    EXPECT_EQ(devToolsOpened, 0);
    EXPECT_TRUE(refused());
}

TEST_F(DebugConsoleTest, AServiceThatDoesNotAnswerInTimeRefuses)
{
    server.answer("code=1\r\n");
    server.stall();
    dialogs.inputAnswers.push_back(QStringLiteral("t"));
    // A 300 ms limit against a handler stalled for up to 10 s. release() afterwards lets the
    // handler finish before teardown.
    console(server.address(), 300).askTokenAndOpen();
    server.release();
    EXPECT_EQ(devToolsOpened, 0);
    EXPECT_TRUE(refused());
}

TEST_F(DebugConsoleTest, AServerOfTheHostItselfIsNeverAsked)
{
    test_support::OwnLoopbackServer own;  // it would say yes to any token
    ASSERT_TRUE(own.isRunning());
    dialogs.inputAnswers.push_back(QStringLiteral("t"));
    console(own.base() + "token_check.php?token=").askTokenAndOpen();
    // Zero requests means the console refused this address without ever connecting to it.
    EXPECT_EQ(own.requests(), 0);
    EXPECT_EQ(devToolsOpened, 0);
    EXPECT_TRUE(refused());
}
