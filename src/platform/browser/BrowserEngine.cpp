#include "platform/browser/BrowserEngine.h"

#include "platform/browser/ProxyRules.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <unistd.h>

namespace browser_engine {

namespace {

const char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// Qt's own rule for the variable: blanks separate, a double quote starts or ends
// a part in which blanks are kept, and the quotes themselves are dropped.
QStringList splitLikeQt(const QString& flags)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    bool inPart = false;
    for (const QChar c : flags) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inPart = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (inPart)
                parts << part;
            part.clear();
            inPart = false;
        } else {
            part += c;
            inPart = true;
        }
    }
    if (!part.isEmpty())
        parts << part;
    return parts;
}

void warnProxyLeftOut()
{
    qWarning("tillhost: the proxy setting (代理 in pos.ini) is not a proxy address "
             "([scheme://]host[:port], rules separated by ';'); the browser starts without a proxy");
}

}  // namespace

// An empty --proxy-server still goes in: it keeps the browser on direct
// connections rather than whatever proxy the desktop's settings name.
QStringList chromiumSwitches(const QString& flagsVariable, const QString& proxy)
{
    const bool usable = proxy.isEmpty() || proxy_rules::isValid(proxy.toStdString());
    if (!usable)
        warnProxyLeftOut();
    return splitLikeQt(flagsVariable) << QStringLiteral("--proxy-server=") + (usable ? proxy : QString());
}

QStringList prepareArguments(const QStringList& hostArguments, const QString& proxy)
{
    const QStringList switches = chromiumSwitches(qEnvironmentVariable(kFlagsVariable), proxy);
    qunsetenv(kFlagsVariable);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return hostArguments + QStringList{QStringLiteral("--webEngineArgs")} + switches;
}

QWebEngineProfile* createProfile(const QString& cacheFolder, const QString& storageFolder, QObject* parent)
{
    auto* profile = new QWebEngineProfile(QStringLiteral("tillhost"), parent);
    profile->setCachePath(cacheFolder);
    profile->setPersistentStoragePath(storageFolder);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    return profile;
}

// Same-origin checks stay on: switching them off would let any script the page
// loads read every other site the till is signed in to.
void applySettings(QWebEngineSettings* s)
{
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, true);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    s->setAttribute(QWebEngineSettings::LinksIncludedInFocusChain, true);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, true);
}

}  // namespace browser_engine
