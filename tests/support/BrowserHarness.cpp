/*
 * Runs a QWebEnginePage synchronously by calling waitUntil until the page's asynchronous callback
 * has fired. The helpers load a URL, run a script and return its result, poll a script until it is
 * true, and quote text for use in scripts.
 */
#include "support/BrowserHarness.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <memory>

namespace test_support {

bool loadAndWait(QWebEnginePage& page, const QUrl& url)
{
    // The flag is held in a shared_ptr, so a callback that fires after this function returns still
    // writes to live memory.
    auto finished = std::make_shared<int>(0);  // 0 waiting, 1 ok, 2 failed
    auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished,
                                       [finished](bool ok) { *finished = ok ? 1 : 2; });
    page.load(url);
    waitUntil([&] { return *finished != 0; });
    QObject::disconnect(connection);
    return *finished == 1;
}

QVariant evaluate(QWebEnginePage& page, const QString& script)
{
    auto result = std::make_shared<QVariant>();
    auto done = std::make_shared<bool>(false);
    page.runJavaScript(script, [result, done](const QVariant& v) {
        *result = v;
        *done = true;
    });
    waitUntil([&] { return *done; });
    return *result;
}

bool waitForPage(QWebEnginePage& page, const QString& script, int limitMs)
{
    return waitUntil([&] { return evaluate(page, script).toBool(); }, std::chrono::milliseconds(limitMs));
}

QString scriptString(const QString& text)
{
    // Wraps the text in a one-element JSON array and strips the brackets, which leaves a quoted
    // JavaScript string; for example a"b becomes ["a\"b"] and then "a\"b".
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

}  // namespace test_support
