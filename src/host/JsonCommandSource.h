#pragma once
// One source of JSON commands (the page's script dialogs, the local command
// server) with a command buffer of its own, so no source can finish or repeat
// a command another one assembled.

#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"

#include <string>

class Dialogs;

class JsonCommandSource {
public:
    JsonCommandSource(Dialogs& dialogs, JsonCommandChannel::Executor executor)
        : channel_(buffer_, dialogs, std::move(executor))
    {
    }

    void processEnvelopeText(const std::string& ansiText) { channel_.processEnvelopeText(ansiText); }
    const CommandBuffer& buffer() const { return buffer_; }

private:
    CommandBuffer buffer_;
    JsonCommandChannel channel_;
};
