// DeliverValue of a 1 MB and a 10 MB value into a real page, against the bare
// engine doing the same job in one script: runJavaScript assigning the value
// as one string literal. Prints both times and their ratio.

#include "BenchSupport.h"
#include "bridge/ScriptBridge.h"
#include "platform/browser/BrowserScriptTarget.h"

#include <QApplication>
#include <QEventLoop>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <cstdio>

namespace {

// Waits until every script submitted so far has run.
void drain(QWebEnginePage& page)
{
    QEventLoop loop;
    page.runJavaScript(QStringLiteral("1"), [&](const QVariant&) { loop.quit(); });
    loop.exec();
}

QString sampleValue(int length)
{
    const QString pattern = QStringLiteral("商品 \"可乐\" ￥3.50\\r\n{\"code\":\"6901234567892\"}, ");
    QString value;
    value.reserve(length);
    while (value.size() < length)
        value += pattern;
    value.truncate(length);
    return value;
}

double deliverSeconds(QWebEnginePage& page, ScriptBridge& bridge, const QString& value)
{
    return bench::secondsOf([&] {
        bridge.deliverValue(QStringLiteral("done([val])"), QStringLiteral("[val]"), value, QStringLiteral("v"));
        drain(page);
    });
}

// The engine alone: the script is written before the clock starts.
double baselineSeconds(QWebEnginePage& page, const QString& value)
{
    const QString script = QStringLiteral("var w=") + bench::scriptLiteral(value) + QStringLiteral(";done(w);");
    return bench::secondsOf([&] {
        page.runJavaScript(script);
        drain(page);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    BrowserScriptTarget target(page, TrustedOrigins({"http://bench.invalid/"}));
    ScriptBridge bridge(target);
    bench::loadHtml(page, QStringLiteral("<script>var got=0;function done(v){got=v.length;}</script>"));

    std::printf("%-8s %12s %12s %8s\n", "value", "DeliverValue", "baseline", "ratio");
    for (int megabytes : {1, 10}) {
        const QString value = sampleValue(megabytes * 1024 * 1024);
        deliverSeconds(page, bridge, value.left(100000));  // warm up both paths
        baselineSeconds(page, value.left(100000));
        double best = 1e9, baseBest = 1e9;
        for (int round = 0; round < 3; ++round) {
            best = std::min(best, deliverSeconds(page, bridge, value));
            baseBest = std::min(baseBest, baselineSeconds(page, value));
        }
        QEventLoop check;
        int got = 0;
        page.runJavaScript(QStringLiteral("got"), [&](const QVariant& v) {
            got = v.toInt();
            check.quit();
        });
        check.exec();
        if (got != value.size()) {
            std::fprintf(stderr, "the page received %d code units of %lld\n", got,
                         static_cast<long long>(value.size()));
            return 1;
        }
        std::printf("%3d MB   %10.3f s %10.3f s %7.2fx\n", megabytes, best, baseBest, best / baseBest);
    }
    return 0;
}
