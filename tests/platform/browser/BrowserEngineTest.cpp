// How Chromium's switches are put together, and a real browser started that way
// going (or not going) through a proxy on 127.0.0.1.

#include "platform/browser/BrowserEngine.h"
#include "support/LocalHttpServer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

namespace {

const QString kProxyWarning = QStringLiteral("is not a proxy address");

// Restores an environment variable when it goes.
class SavedVariable {
public:
    explicit SavedVariable(const char* name)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name))
    {
    }
    ~SavedVariable()
    {
        if (wasSet_)
            qputenv(name_, value_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool wasSet_;
    QByteArray value_;
};

// The request target of each request the local server was asked.
struct Requests {
    std::mutex lock;
    QStringList targets;
};

}  // namespace

TEST(BrowserEngine, SwitchesKeepTheVariablesAndTakeTheProxyAsOneArgument)
{
    const QString injected = QStringLiteral("127.0.0.1:9 --remote-debugging-port=47222 --renderer-cmd-prefix=/p.sh");
    const struct {
        const char* name;
        QString flags, proxy;
        QStringList expected;
    } cases[] = {
        {"no proxy set", "", "", {"--proxy-server="}},
        {"a proxy after the variable's switches",
         "--disable-gpu  --x=1",
         "127.0.0.1:9",
         {"--disable-gpu", "--x=1", "--proxy-server=127.0.0.1:9"}},
        {"a setting with switches after a blank leaves the proxy out", "", injected, {"--proxy-server="}},
        {"a setting with a blank and nothing after it leaves the proxy out", "", "127.0.0.1:9 ", {"--proxy-server="}},
        {"quotes in the variable keep blanks, as Qt reads it",
         "\"--user-agent=Till Probe\" --y",
         "",
         {"--user-agent=Till Probe", "--y", "--proxy-server="}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(browser_engine::chromiumSwitches(c.flags, c.proxy), c.expected) << c.name;
}

TEST(BrowserEngine, TheVariablesSwitchesMoveBehindTheHostsArguments)
{
    SavedVariable saved("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    const QStringList arguments = browser_engine::prepareArguments({"/opt/till/tillhost", "-x"}, "127.0.0.1:9");
    EXPECT_EQ(arguments, (QStringList{"/opt/till/tillhost", "-x", "--webEngineArgs", "--disable-gpu",
                                      "--proxy-server=127.0.0.1:9"}));
    // Qt would take the variable instead of the arguments.
    EXPECT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"));
}

// A real browser in browser_switch_probe. The server on 127.0.0.1 is both the
// page's server and the proxy: asked through a proxy, the request names the
// whole address. A renderer prefix script would leave a mark file behind.
TEST(BrowserEngine, OnlyAProxyRulesReachesTheBrowser)
{
    Requests requests;
    test_support::LocalHttpServer server([&requests](httplib::Server& s) {
        s.Get(R"(.*)", [&requests](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard<std::mutex> hold(requests.lock);
            requests.targets << QString::fromStdString(request.target);
            response.set_content("<html><body>till</body></html>", "text/html");
        });
    });
    QTemporaryDir dir;
    const QString mark = dir.filePath("prefix-ran");
    const QString prefix = dir.filePath("prefix.sh");
    ASSERT_TRUE(test_support::writeFile(prefix, "#!/bin/sh\ntouch '" + QFile::encodeName(mark) + "'\nexec \"$@\"\n"));
    QFile::setPermissions(prefix, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString proxy = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QString page = QStringLiteral("http://127.0.0.1:%1/probe").arg(server.port());

    const struct {
        const char* name;
        QString setting;
        QString expectedTarget;
        bool warned;
    } cases[] = {
        {"a proxy address", proxy, page, false},
        {"a proxy address followed by a renderer prefix", proxy + " --renderer-cmd-prefix=" + prefix, "/probe", true},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> hold(requests.lock);
            requests.targets.clear();
        }
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Loopback addresses skip a proxy unless told so by a switch in the variable,
        // so a proxied request also shows that the variable's switches still arrive.
        environment.insert("QTWEBENGINE_CHROMIUM_FLAGS",
                           environment.value("QTWEBENGINE_CHROMIUM_FLAGS") + " --proxy-bypass-list=<-loopback>");
        probe.setProcessEnvironment(environment);
        probe.start(QCoreApplication::applicationDirPath() + "/browser_switch_probe", {c.setting, page});
        ASSERT_TRUE(probe.waitForFinished(120000)) << c.name;
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("loaded=1")) << c.name;
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardError()).contains(kProxyWarning), c.warned) << c.name;
        std::lock_guard<std::mutex> hold(requests.lock);
        EXPECT_EQ(requests.targets.value(0), c.expectedTarget) << c.name;
        EXPECT_FALSE(QFile::exists(mark)) << c.name;
    }
}
