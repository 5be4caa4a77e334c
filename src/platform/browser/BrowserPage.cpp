/*
 * Subclasses the web page so that console messages and alert, confirm and prompt dialogs go to the
 * host, filtered by origin. acceptCommandsFrom stores the trusted origins and injects a marker
 * script carrying a fresh console mark. A console message is forwarded only when that mark can be
 * stripped from it. A dialog reaches the handler only when a handler is set and its frame's origin
 * is in the stored list. Confirms and prompts answer false, except the leave-page question. New
 * windows are plain pages in views of their own.
 */
#include "platform/browser/BrowserPage.h"

#include "bridge/ScriptDialogScope.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"
#include "common/TrustedOrigins.h"
#include "platform/browser/ConsoleMark.h"

#include <QCoreApplication>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Qt asks a page's leave-page question (beforeunload) as a confirm with this
// text; it is the browser's own question, not one of the page's commands.
bool isLeavePageQuestion(const QString& msg)
{
    return msg ==
           QCoreApplication::translate(
               "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

}  // namespace

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            qCWarning(lcBrowser).noquote() << "the page failed to load:" << log_redaction::address(url().toString());
    });
}

void BrowserPage::acceptCommandsFrom(const TrustedOrigins& origins)
{
    trustedOrigins_ = origins.origins();
    // A new mark is made on every call. The old marker script is removed below, so frames created
    // later carry only the new mark.
    consoleMark_ = console_mark::create();
    QWebEngineScript marker;
    marker.setName(QStringLiteral("tillhost-console-mark"));
    marker.setInjectionPoint(QWebEngineScript::DocumentCreation);
    marker.setWorldId(QWebEngineScript::MainWorld);
    marker.setRunsOnSubFrames(true);
    marker.setSourceCode(console_mark::injectionScript(consoleMark_, trustedOrigins_));
    for (const QWebEngineScript& old : scripts().find(marker.name()))
        scripts().remove(old);
    scripts().insert(marker);
}

bool BrowserPage::fromTrustedFrame(const QUrl& securityOrigin) const
{
    const QString origin = TrustedOrigins::originOf(securityOrigin);
    // An origin that reduces to an empty string never counts, whatever the list holds.
    return !origin.isEmpty() && trustedOrigins_.contains(origin);
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&)
{
    QString text;
    // Messages without the mark are dropped, whatever their level.
    if (console_mark::strip(consoleMark_, message, text))
        Q_EMIT consoleMessage(text);
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) { handleDialog(securityOrigin, msg); }

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg)
{
    if (isLeavePageQuestion(msg))
        return true;  // the navigation goes on, as it would in a browser whose user said "leave"
    handleDialog(securityOrigin, msg);
    return false;  // a confirm is never confirmed
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString&, QString*)
{
    handleDialog(securityOrigin, msg);
    return false;  // nor is a prompt
}

void BrowserPage::handleDialog(const QUrl& securityOrigin, const QString& msg)
{
    if (!dialogHandler_ || !fromTrustedFrame(securityOrigin))
        return;
    // The scope object lives for exactly the duration of the handler's call.
    const ScriptDialogScope inDialog;
    dialogHandler_(msg);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    auto* view = new QWebEngineView();
    view->setAttribute(Qt::WA_DeleteOnClose);
    // A plain QWebEnginePage, so its console messages and dialogs never reach the host's handlers.
    // It is parented to the view and is destroyed with it when the closed view deletes itself.
    auto* page = new QWebEnginePage(profile(), view);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    view->setPage(page);
    connect(page, &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
    view->resize(800, 600);
    view->show();
    return page;
}
