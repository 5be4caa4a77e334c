#pragma once
// Where host scripts run: the page's current frame. The browser implementation
// drops scripts while the page on show is not of a trusted origin (before the
// first one has loaded, too); the test implementation records them.

#include <QString>

class ScriptTarget {
public:
    virtual ~ScriptTarget() = default;
    // Submits script text (UTF-16) for execution; returns at once.
    virtual void execute(const QString& script) = 0;
    // Lets waiting events of the main thread run.
    virtual void processPendingEvents() = 0;
    // Submits two scripts that run one right after the other. A page target
    // may send them as one (each message to the page costs more than a short
    // script): the first must end at a statement's end, and a second that
    // does not compile then takes the first with it.
    virtual void executeTogether(const QString& first, const QString& second)
    {
        execute(first);
        execute(second);
    }
};
