#include "platform/browser/BrowserScriptTarget.h"

#include "common/LogCategories.h"
#include "common/LogRedaction.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

// `location` and its `origin` cannot be replaced by a page's own script, so
// the comparison holds even in a document that wants it to fail. Chromium
// reads a file page's origin as "file://", as TrustedOrigins writes it.
QString originGuardFor(const QStringList& origins)
{
    QStringList comparisons;
    for (const QString& origin : origins) {
        // A JSON string is a script string literal too: no origin text can end it early.
        const QByteArray literal = QJsonDocument(QJsonArray{origin}).toJson(QJsonDocument::Compact);
        comparisons << QStringLiteral("location.origin===") + QString::fromUtf8(literal.mid(1, literal.size() - 2));
    }
    return comparisons.join(QStringLiteral("||"));
}

QString originForLog(const QUrl& address)
{
    const QString origin = TrustedOrigins::originOf(address);
    if (!origin.isEmpty())
        return log_redaction::address(origin);
    return address.scheme().isEmpty() ? QStringLiteral("none") : address.scheme() + QStringLiteral(": (opaque)");
}

}  // namespace

BrowserScriptTarget::BrowserScriptTarget(QWebEnginePage& page, const TrustedOrigins& origins) : page_(page)
{
    runScriptsFor(origins);
    connect(&page_, &QWebEnginePage::urlChanged, this, [this](const QUrl&) { droppedSinceNavigation_ = false; });
}

void BrowserScriptTarget::runScriptsFor(const TrustedOrigins& origins)
{
    origins_ = origins;
    originGuard_ = originGuardFor(origins_.origins());
}

bool BrowserScriptTarget::runsScripts() const { return origins_.contains(page_.url()); }

void BrowserScriptTarget::execute(const QString& script)
{
    if (!runsScripts()) {
        noteDropped();
        return;
    }
    // The newline before the brace ends a line comment the script may end with.
    page_.runJavaScript(QStringLiteral("if(") + originGuard_ + QStringLiteral("){") + script + QStringLiteral("\n}"),
                        QWebEngineScript::MainWorld);
}

void BrowserScriptTarget::executeTogether(const QString& first, const QString& second)
{
    execute(first + QLatin1Char('\n') + second);
}

void BrowserScriptTarget::noteDropped()
{
    if (droppedSinceNavigation_ || page_.url().isEmpty())  // nothing loaded yet: nothing to tell
        return;
    droppedSinceNavigation_ = true;
    qCWarning(lcBrowser).noquote() << "scripts of the host are not run: the page on top is of origin"
                                   << originForLog(page_.url()) << "which is not trusted";
}

void BrowserScriptTarget::processPendingEvents() { QCoreApplication::processEvents(); }
