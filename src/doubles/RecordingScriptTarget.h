#pragma once
// A script target that records what the host would run in the page.

#include "bridge/ScriptTarget.h"

#include <QStringList>
#include <functional>

class RecordingScriptTarget : public ScriptTarget {
public:
    void execute(const QString& script) override { scripts.append(script); }
    void processPendingEvents() override
    {
        ++eventPumps;
        if (onPump)
            onPump();
    }

    QStringList scripts;
    int eventPumps = 0;
    std::function<void()> onPump;  // what "other events" do in the middle of a delivery
};
