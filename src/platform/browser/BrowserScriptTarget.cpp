#include "platform/browser/BrowserScriptTarget.h"

#include <QCoreApplication>
#include <QWebEnginePage>
#include <QWebEngineScript>

BrowserScriptTarget::BrowserScriptTarget(QWebEnginePage& page) : page_(page)
{
    connect(&page_, &QWebEnginePage::urlChanged, this, [this](const QUrl&) { hasFrame_ = true; });
}

void BrowserScriptTarget::execute(const QString& script)
{
    if (!hasFrame_)
        return;
    page_.runJavaScript(script, QWebEngineScript::MainWorld);
}

void BrowserScriptTarget::processPendingEvents()
{
    QCoreApplication::processEvents();
}
