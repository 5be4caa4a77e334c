// "下载" through the real terminal dispatch against a real HTTP server on
// 127.0.0.1: the progress calls and the end template the page receives, and
// that a failed download writes nothing and never harms a file already there;
// and the update object of a browser download.

#include "bridge/ScriptBridge.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/terminal/TerminalState.h"
#include "doubles/RecordingDialogs.h"
#include "doubles/RecordingMainWindow.h"
#include "doubles/RecordingScriptTarget.h"
#include "doubles/RecordingTerminalWindow.h"
#include "settings/SettingsFile.h"
#include "support/LocalHttpServer.h"
#include "support/OwnLoopbackServer.h"
#include "support/TestSupport.h"
#include "platform/browser/BrowserDownloads.h"
#include "templates/TemplateDownload.h"
#include "transfers/DownloadReport.h"
#include "transfers/TransferCommands.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// 2048 bytes, each i * 7 truncated to a char, so the content keeps changing along the file. A
// piece that is lost, doubled or out of order then shows in the byte comparison. 2048 is exactly
// two pieces of 1024.
const std::string kFile = [] {
    std::string bytes(2048, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    return bytes;
}();

// The body in pieces of 1024 bytes, with or without its length announced.
void serveInPieces(httplib::Response& res, bool announceLength)
{
    // Ignores the length cpp-httplib asks for and always writes 1024 bytes from offset. That
    // relies on kFile's size being a multiple of 1024. Once offset reaches 2048 it calls done(),
    // which ends a chunked body.
    auto piece = [](size_t offset, httplib::DataSink& sink) {
        if (offset >= kFile.size()) {
            sink.done();
            return true;
        }
        sink.write(kFile.data() + offset, 1024);
        return true;
    };
    // set_content_provider with a size sends a Content-Length of 2048. The chunked form sends no
    // length, which the unsized test expects to reach the page as -1.
    if (announceLength)
        res.set_content_provider(
            kFile.size(), "application/octet-stream",
            [piece](size_t offset, size_t, httplib::DataSink& sink) { return piece(offset, sink); });
    else
        res.set_chunked_content_provider("application/octet-stream", piece);
}

class DownloadCommand : public ::testing::Test {
protected:
    // Headers of the last /a.dat request. They are written on a server thread and read only after
    // the download has returned.
    std::string userAgent, accept, cookie;
    // What falls silent holds until let go at the end of the test, or for 30 s.
    std::promise<void> letGo;
    // A shared_future, so several handlers on server threads can wait on the one promise.
    std::shared_future<void> released = letGo.get_future().share();
    std::atomic<bool> heldToTheEnd{false};
    // heldToTheEnd turns true only when the full 30 s passed without letGo. That happens only if
    // the download under test waited that long itself instead of giving up.
    void holdSilent() { heldToTheEnd = released.wait_for(std::chrono::seconds(30)) != std::future_status::ready; }
    test_support::LocalHttpServer server{[this](httplib::Server& s) {
        // Records the request headers, so tests can check what the download sent, then serves
        // kFile with its length.
        s.Get("/a.dat", [this](const httplib::Request& req, httplib::Response& res) {
            userAgent = req.get_header_value("User-Agent");
            accept = req.get_header_value("Accept");
            cookie = req.get_header_value("Cookie");
            serveInPieces(res, true);
        });
        s.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "session=abc; Path=/");
            res.set_content("welcome", "text/html");
        });
        // Holds before any header is sent.
        s.Get("/silent.dat", [this](const httplib::Request&, httplib::Response& res) {
            holdSilent();
            serveInPieces(res, true);
        });
        // The first call, at offset 0, writes 1024 bytes at once. The next call holds, so the
        // client has the headers and half the body, then nothing.
        s.Get("/stalls.dat", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kFile.size(), "application/octet-stream",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0)
                                             holdSilent();
                                         sink.write(kFile.data() + offset, 1024);
                                         return true;
                                     });
        });
        // Half of the announced body, then the connection closes.
        s.Get("/cut.dat", [](const httplib::Request&, httplib::Response& res) {
            // Returning false from the content provider ends the response early, so the client
            // gets 1024 of the 2048 announced bytes.
            res.set_content_provider(kFile.size(), "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0)
                                             return false;
                                         sink.write(kFile.data(), 1024);
                                         return true;
                                     });
        });
        s.Get("/unsized.dat", [](const httplib::Request&, httplib::Response& res) { serveInPieces(res, false); });
        // The failing-download tests expect -1 here, so a redirect counts as a failure and is not
        // followed to /a.dat.
        s.Get("/moved.dat", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/a.dat"); });
        s.Get("/gone.dat", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/html");
        });
        // A 500 with the full file as its body: a complete body under an error status must still
        // not be written.
        s.Get("/broken.dat", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content(kFile, "application/octet-stream");
        });
    }};
    QTemporaryDir dir;
    RecordingScriptTarget target;
    ScriptBridge bridge{target};
    TerminalState state;
    // Both settings files live in the temporary folder, so each test starts without any.
    SettingsFile mainSettings{dir.filePath(QStringLiteral("pos.ini")).toStdString()};
    SettingsFile tempSettings{dir.filePath(QStringLiteral("qv.ini")).toStdString()};
    RecordingTerminalWindow terminalWindow;
    TerminalCommands terminal{bridge,       state,          mainSettings,
                              tempSettings, terminalWindow, dir.path().toStdString() + "/"};
    RecordingDialogs dialogs;
    RecordingMainWindow window;
    TransferCommands transfers{bridge, dialogs, window, nullptr, "http://127.0.0.1:1/mst/api.php"};
    // Where download() sends "下载": a second transfers family needs a dispatch of its own.
    TerminalCommands* dispatch = &terminal;

    // Registers the transfer commands with the terminal's dispatch, so "下载" sent through terminal
    // reaches transfers.
    void SetUp() override { transfers.fillHandOffs(terminal.handOffs()); }
    // Lets go of any handler still inside holdSilent, so the server can shut down without waiting
    // out the 30 s.
    void TearDown() override { letGo.set_value(); }

    // The path is appended directly to server.base(), so base() ends with a slash.
    std::string address(const char* path) const { return server.base() + path; }
    // What the folder holds, hidden files included.
    QStringList folder() const
    {
        // Hidden entries are included, so a partial file with a dot name would still show as a
        // change in the folder.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    std::string path(const char* name) const { return dir.filePath(QString::fromUtf8(name)).toStdString(); }

    // Runs "下载" and returns the scripts the page received.
    QStringList download(const std::string& from, const std::string& to, const char* progressFunction = "onProgress")
    {
        // Clears earlier scripts, so the returned list holds only this download's calls.
        target.scripts.clear();
        Json command = {{"cmd", "下载"},
                        {"下载地址", from},
                        {"保存路径", to},
                        {"事件_下载结束", "done(\"[file]\",[code])"}};
        // A null progressFunction leaves the 事件_下载进度 key out entirely. That is the case in which
        // no progress calls may come.
        if (progressFunction)
            command["事件_下载进度"] = progressFunction;
        // The tests read the scripts right after this returns and expect the end call last, so the
        // dispatch returns only once the download has ended.
        dispatch->executeTerminalCommand(command);
        return target.scripts;
    }
    static QString endCall(const std::string& path, int code)
    {
        // Puts the path between the quotes unescaped, so it only fits paths without a backslash or
        // a quote. The escaping test builds its own expectation.
        return QStringLiteral("done(\"%1\",%2)").arg(QString::fromStdString(path)).arg(code);
    }
};

}  // namespace

// The expected order: a first call with -1 and the announced 2048, then strictly rising positions
// ending at 2048, then the end template with code 1.
TEST_F(DownloadCommand, ReportsTheAnnouncedSizeThenEachPositionThenTheEnd)
{
    const std::string to = path("a.dat");
    const QStringList scripts = download(address("a.dat"), to);
    ASSERT_GE(scripts.size(), 3);
    EXPECT_EQ(scripts.first(), "onProgress(-1,2048);");
    EXPECT_EQ(scripts.last(), endCall(to, 1));
    EXPECT_EQ(scripts[scripts.size() - 2], "onProgress(2048);");
    long previous = 0;
    for (int i = 1; i < scripts.size() - 1; ++i) {
        ASSERT_TRUE(scripts[i].startsWith("onProgress(") && scripts[i].endsWith(");")) << scripts[i].toStdString();
        // mid(11, size - 13) drops the 11 characters of "onProgress(" and the 2 of ");". For
        // example, "onProgress(1024);" gives 1024.
        const long position = scripts[i].mid(11, scripts[i].size() - 13).toLong();
        EXPECT_GT(position, previous);
        previous = position;
    }
    EXPECT_EQ(test_support::readFile(QString::fromStdString(to)).toStdString(), kFile);
    EXPECT_EQ(userAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(accept, "text/html, */*");

    // Calls downloadToFile directly rather than through the command, yet the progress function
    // named by the earlier command is still called.
    target.scripts.clear();
    ASSERT_TRUE(transfers.downloadToFile(address("a.dat"), path("again.dat")));
    ASSERT_FALSE(target.scripts.isEmpty());
    EXPECT_EQ(target.scripts.first(), "onProgress(-1,2048);") << "kept for the next download";
}

// Without a Content-Length, the total in the first call is -1 rather than a size.
TEST_F(DownloadCommand, AnUnannouncedSizeIsPassedOnAsCurlGivesIt)
{
    const std::string to = path("unsized.dat");
    const QStringList scripts = download(address("unsized.dat"), to);
    ASSERT_GE(scripts.size(), 3);
    EXPECT_EQ(scripts.first(), "onProgress(-1,-1);");
    EXPECT_EQ(scripts[scripts.size() - 2], "onProgress(2048);");
    EXPECT_EQ(scripts.last(), endCall(to, 1));
}

TEST_F(DownloadCommand, WaitingEventsRunBeforeEachProgressCall)
{
    // A zero-delay timer fires only once the event loop runs. Its script must come before the
    // first progress call, so pending events are handled before each progress call is made.
    QTimer::singleShot(0, [this] { bridge.runScript("otherEvent()"); });
    const QStringList scripts = download(address("a.dat"), path("a.dat"));
    ASSERT_FALSE(scripts.isEmpty());
    EXPECT_EQ(scripts.first(), "otherEvent()");
    EXPECT_EQ(scripts[1], "onProgress(-1,2048);");
}

// The first command sets onProgress and the second names no progress function. After that,
// downloadToFile makes no calls at all, so a missing key clears the saved function rather than
// keeping the earlier one.
TEST_F(DownloadCommand, WithoutAProgressFunctionThereAreNoProgressCallsAndTheEarlierOneIsGone)
{
    download(address("a.dat"), path("first.dat"));
    const std::string to = path("second.dat");
    EXPECT_EQ(download(address("a.dat"), to, nullptr), QStringList{endCall(to, 1)});
    target.scripts.clear();
    ASSERT_TRUE(transfers.downloadToFile(address("a.dat"), path("third.dat")));
    EXPECT_TRUE(target.scripts.isEmpty());
}

TEST_F(DownloadCommand, AFailedDownloadEndsWithMinusOneAndWritesNothing)
{
    // A server of the test process itself, used to show that the host's own listening ports are
    // refused as download sources.
    test_support::OwnLoopbackServer own;
    ASSERT_TRUE(own.isRunning());
    // In turn: a 404, a 500, a redirect, a closed port, an empty address, a file URL, and the
    // host's own server by IP and by name.
    const std::string addresses[] = {address("gone.dat"), address("broken.dat"), address("moved.dat"),
                                     "http://127.0.0.1:1/a.dat", "", "file:///etc/hostname",
                                     // a port the host itself listens on
                                     own.base() + "?cmd=x", "http://localhost:" + std::to_string(own.port()) + "/"};
    for (const std::string& from : addresses) {
        SCOPED_TRACE(from);
        const std::string to = path("missing.dat");
        const QStringList scripts = download(from, to);
        ASSERT_FALSE(scripts.isEmpty());
        EXPECT_EQ(scripts.last(), endCall(to, -1));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(to)));
    }
    // Zero requests shows the refusal came before any connection reached own.
    EXPECT_EQ(own.requests(), 0);
}

TEST_F(DownloadCommand, AFailedDownloadLeavesTheFileThereUntouched)
{
    const std::string to = path("kept.dat");
    ASSERT_TRUE(test_support::writeFile(QString::fromStdString(to), "the old file"));
    // The listing taken before the loop reveals any temporary file that a failed attempt leaves
    // behind.
    const QStringList before = folder();
    // cut.dat fails after half its body has already arrived. Even then the old content must stay,
    // and no partial file may remain beside it.
    for (const char* from : {"gone.dat", "moved.dat", "cut.dat"}) {
        SCOPED_TRACE(from);
        EXPECT_EQ(download(address(from), to).last(), endCall(to, -1));
        EXPECT_EQ(test_support::readFile(QString::fromStdString(to)), "the old file");
        EXPECT_EQ(folder(), before) << "a part of the body was left beside the file";
    }
    // A folder that cannot hold the file fails too.
    const std::string nowhere = path("no-such-folder/a.dat");
    EXPECT_EQ(download(address("a.dat"), nowhere).last(), endCall(nowhere, -1));
}

TEST_F(DownloadCommand, ThePathReachesTheEndTemplateEscapedForAStringLiteral)
{
    // A file name holding a backslash, a space and two double quotes.
    const std::string to = path("a\\b \"c\".dat");
    const QStringList scripts = download(address("a.dat"), to, nullptr);
    QString escaped = QString::fromStdString(to);
    // Backslashes are doubled first. Doing the quotes first would double the backslashes just
    // added before them.
    escaped.replace("\\", "\\\\").replace("\"", "\\\"");
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts[0], QStringLiteral("done(\"%1\",1)").arg(escaped));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(to)));
}

TEST_F(DownloadCommand, AChineseFileNameIsWrittenAndReported)
{
    // A non-ASCII name must be written under that very name and reported in the end call
    // unchanged.
    const std::string to = path("小票.dat");
    const QStringList scripts = download(address("a.dat"), to, nullptr);
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts[0], QStringLiteral("done(\"%1\",1)").arg(QString::fromStdString(to)));
    EXPECT_EQ(test_support::readFile(QString::fromStdString(to)).toStdString(), kFile);
}

TEST_F(DownloadCommand, AServerThatFallsSilentFailsTheDownloadOnceTheLimitHasPassed)
{
    // A 1 s silence limit needs its own TransferCommands and its own dispatch, because the
    // fixture's dispatch is wired to the unlimited transfers.
    TransferLimits limits;
    limits.downloadSilence = std::chrono::seconds(1);
    TransferCommands limited{bridge, dialogs, window, nullptr, "", limits};
    TerminalCommands limitedDispatch{bridge,       state,          mainSettings,
                                     tempSettings, terminalWindow, dir.path().toStdString() + "/"};
    limited.fillHandOffs(limitedDispatch.handOffs());
    dispatch = &limitedDispatch;
    const QStringList before = folder();
    for (const char* name : {"silent.dat", "stalls.dat"}) {  // before the headers, and half way through the body
        const std::string to = path(name);
        EXPECT_EQ(download(address(name), to).last(), endCall(to, -1)) << name;
        EXPECT_EQ(folder(), before) << name << ": a part of the body was left behind";
    }
    // Had the download waited for the server, holdSilent would have run its full 30 s and set
    // heldToTheEnd before this check.
    EXPECT_FALSE(heldToTheEnd) << "the download waited for the server instead of giving up";
}

TEST_F(DownloadCommand, ACookieAnAnswerSetsGoesBackWithTheLaterDownloadsAndTemplateUpdates)
{
    // /login answers with Set-Cookie. The next download and a later DownloadTemplate must both
    // send it back, so the two share one cookie store.
    download(address("login"), path("login.html"), nullptr);
    download(address("a.dat"), path("a.dat"), nullptr);
    EXPECT_EQ(cookie, "session=abc");
    // Cleared, so the next check shows that DownloadTemplate sent the cookie itself.
    cookie.clear();
    QProgressBar bar;
    EXPECT_EQ(DownloadTemplate(QString::fromStdString(address("a.dat")), QString::fromStdString(path("t.dat")), bar),
              DownloadOutcome::Installed);
    EXPECT_EQ(cookie, "session=abc");
}

// The expected script is qv_down with its keys in a fixed order and end_time empty while unset.
// Backslashes in FullPath turn into slashes, while the backslash in the URL is percent-encoded as
// %5C.
TEST(DownloadReport, IsTheUpdateObjectWithSlashesForBackslashes)
{
    BrowserDownload download;
    download.id = 7;
    download.receivedBytes = 1024;
    download.fullPath = QStringLiteral("C:\\Users\\x\\Downloads\\f.pdf");
    download.url = QUrl(QStringLiteral("http://shop.example/get?f=a\\b"));
    EXPECT_EQ(downloadReportScript(download),
              R"(qv_down({end_time:"",ReceivedBytes:1024,id:7,FullPath:"C:/Users/x/Downloads/f.pdf",)"
              R"(Url:"http://shop.example/get?f=a%5Cb"});)");
    download.endTime = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    // The first 40 characters reach just past end_time, here formatted as yyyy-MM-dd HH:mm:ss.
    EXPECT_EQ(downloadReportScript(download).substr(0, 40), R"(qv_down({end_time:"2024-01-02 03:04:05",)");
}

// The name holds a double quote, a closing parenthesis and a newline. The expected script has them
// as \" and \n inside the FullPath string, so the name cannot close it. The expectation is
// compared after test_support::gbk.
TEST(DownloadReport, ANameTheServerSuggestsCannotEndItsString)
{
    BrowserDownload download;
    download.fullPath = QString::fromUtf8("/tmp/a\");alert(1);//\n小票.pdf");
    EXPECT_EQ(downloadReportScript(download),
              test_support::gbk(
                  R"(qv_down({end_time:"",ReceivedBytes:0,id:0,FullPath:"/tmp/a\");alert(1);//\n小票.pdf",Url:""});)"));
}
