#pragma once
// Runs host scripts in the page's current frame. Qt WebEngine runs scripts in
// the main frame only, so the current frame is the main frame from the first
// reported address change on; before it, scripts are dropped.

#include "bridge/ScriptTarget.h"

#include <QObject>

class QWebEnginePage;

class BrowserScriptTarget : public QObject, public ScriptTarget {
    Q_OBJECT
public:
    explicit BrowserScriptTarget(QWebEnginePage& page);

    void execute(const QString& script) override;
    void processPendingEvents() override;

    bool hasFrame() const { return hasFrame_; }

private:
    QWebEnginePage& page_;
    bool hasFrame_ = false;
};
