#pragma once
// Runs host scripts in the page's main frame, and only while that frame shows a
// page of a trusted origin. The answers and callbacks of the host carry what
// the till read for the shop page (files, weights, messages, program paths);
// once the shop page has navigated to another site, that site must not receive
// them by defining the functions they call. Scripts are dropped, and each
// navigation that drops some is logged once, by its origin.

#include "bridge/ScriptTarget.h"
#include "common/TrustedOrigins.h"

#include <QObject>

class QWebEnginePage;

class BrowserScriptTarget : public QObject, public ScriptTarget {
    Q_OBJECT
public:
    explicit BrowserScriptTarget(QWebEnginePage& page, const TrustedOrigins& origins = TrustedOrigins());

    // Scripts run only in pages of these origins; until this is called, of
    // those given to the constructor (none by default).
    void runScriptsFor(const TrustedOrigins& origins);

    void execute(const QString& script) override;
    void processPendingEvents() override;
    // One script to the page: the second starts on a line of its own.
    void executeTogether(const QString& first, const QString& second) override;

    // Whether a script submitted now would be sent to the page.
    bool runsScripts() const;

private:
    void noteDropped();

    QWebEnginePage& page_;
    TrustedOrigins origins_;
    // Put in front of every script: the same check, made by the document that
    // runs it. A navigation the page starts is reported only once the new
    // document has been committed, and a script sent just before that can
    // still reach it.
    QString originGuard_;
    bool droppedSinceNavigation_ = false;
};
