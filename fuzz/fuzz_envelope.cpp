// Script-dialog texts from the page: the envelope, the JSON parse and the terminal
// dispatch, with every settings file inside a temporary folder. The window is a
// recorder, so nothing is closed, copied or opened.

#include "FuzzSupport.h"
#include "bridge/CommandBuffer.h"
#include "bridge/JsonCommandChannel.h"
#include "bridge/ScriptBridge.h"
#include "commands/terminal/TerminalCommands.h"
#include "commands/terminal/TerminalState.h"
#include "common/Codec.h"
#include "doubles/DiscardingScriptTarget.h"
#include "doubles/InertTerminalWindow.h"
#include "doubles/RecordingDialogs.h"
#include "settings/SettingsFile.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A "file" member that is a plain name stays in the folder; anything else that
// could leave it is not run.
bool staysInFolder(const nlohmann::ordered_json& object)
{
    const auto file = object.find("file");
    if (file == object.end() || !file->is_string())
        return true;
    const std::string name = file->get<std::string>();
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." && name != "..";
}

struct Harness {
    std::string folder = fuzz_support::temporaryFolder("fuzz_envelope");
    DiscardingScriptTarget target;
    ScriptBridge bridge{target};
    RecordingDialogs dialogs;
    TerminalState state;
    InertTerminalWindow window;
    CommandBuffer buffer;
    std::unique_ptr<SettingsFile> mainSettings;
    std::unique_ptr<SettingsFile> tempSettings;
    std::unique_ptr<TerminalCommands> commands;
    std::unique_ptr<JsonCommandChannel> channel;

    Harness()
    {
        mainSettings = std::make_unique<SettingsFile>(folder + "/pos.ini");
        tempSettings = std::make_unique<SettingsFile>(folder + "/qv.ini");
        commands = std::make_unique<TerminalCommands>(bridge, state, *mainSettings, *tempSettings, window,
                                                      folder + "/");
        channel = std::make_unique<JsonCommandChannel>(buffer, dialogs, [this](const nlohmann::ordered_json& object) {
            if (staysInFolder(object))
                commands->executeTerminalCommand(object);
        });
    }
};

Harness& harness()
{
    static Harness* h = new Harness;  // kept for the whole run
    return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = harness();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    h.channel->processEnvelopeText(codec::utf16ToAnsi(text));
    h.dialogs.messages.clear();
    if (h.buffer.text().size() > (1u << 20))
        h.buffer.clear();
    return 0;
}
