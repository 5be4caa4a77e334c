#pragma once
// Where host scripts run: the page's current frame. The browser implementation
// drops scripts until the page has reported its first address change; the test
// implementation records them.

#include <QString>

class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    // Submits script text (UTF-16) for execution; returns at once.
    virtual void execute(const QString& script) = 0;
    // Lets waiting events of the main thread run.
    virtual void processPendingEvents() = 0;
};
