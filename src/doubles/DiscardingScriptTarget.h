#pragma once
// A script target that runs nothing and only counts what it was given.

#include "bridge/ScriptTarget.h"

#include <QString>
#include <cstddef>

class DiscardingScriptTarget : public ScriptTarget {
public:
    void execute(const QString& script) override { bytes += static_cast<size_t>(script.size()); }
    void processPendingEvents() override {}
    size_t bytes = 0;
};
