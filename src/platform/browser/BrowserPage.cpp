#include "platform/browser/BrowserPage.h"

#include <QWebEngineSettings>
#include <QWebEngineView>

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&)
{
    Q_EMIT consoleMessage(message);
}

void BrowserPage::javaScriptAlert(const QUrl&, const QString& msg)
{
    if (dialogHandler_)
        dialogHandler_(msg);
}

bool BrowserPage::javaScriptConfirm(const QUrl&, const QString& msg)
{
    if (dialogHandler_)
        dialogHandler_(msg);
    return false;  // a confirm is never confirmed
}

bool BrowserPage::javaScriptPrompt(const QUrl&, const QString& msg, const QString&, QString*)
{
    if (dialogHandler_)
        dialogHandler_(msg);
    return false;  // nor is a prompt
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    auto* view = new QWebEngineView();
    view->setAttribute(Qt::WA_DeleteOnClose);
    auto* page = new QWebEnginePage(profile(), view);
    page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    view->setPage(page);
    connect(page, &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
    view->resize(800, 600);
    view->show();
    return page;
}
