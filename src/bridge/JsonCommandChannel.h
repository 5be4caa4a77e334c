#pragma once
// The JSON command channel: texts of the page's script dialogs (and of the local
// command server) in a small envelope of four keywords. Chunks are joined in the
// command buffer; a complete "cmd_body=" text is parsed as a JSON object and
// handed to the terminal dispatch; any other text is shown to the cashier. A
// command that outgrows the buffer's cap is given up: the cashier is told once
// and its "cmd_end" runs nothing.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

class CommandBuffer;
class Dialogs;

class JsonCommandChannel {
public:
    // Runs one command object; whatever it throws ends that command silently.
    using Executor = std::function<void(const nlohmann::ordered_json& object)>;

    JsonCommandChannel(CommandBuffer& buffer, Dialogs& dialogs, Executor executor)
        : buffer_(buffer), dialogs_(dialogs), executor_(std::move(executor))
    {
    }

    // One envelope text in the code page; returns when the host is done with it,
    // including any message box it showed.
    void processEnvelopeText(const std::string& ansiText);

private:
    void appendChunk(std::string_view ansiPiece);
    void runCommandText(const std::string& ansiText);

    CommandBuffer& buffer_;
    Dialogs& dialogs_;
    Executor executor_;
};
