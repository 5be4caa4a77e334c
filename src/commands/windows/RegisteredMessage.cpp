#include "commands/windows/RegisteredMessage.h"

#include "bridge/ScriptBridge.h"
#include "commands/NativeWindows.h"
#include "common/Codec.h"
#include "platform/x11/WindowMessages.h"

RegisteredMessage::RegisteredMessage(ScriptBridge& bridge, NativeWindows& windows) : bridge_(bridge), windows_(windows)
{
}

RegisteredMessage::~RegisteredMessage() = default;

uint32_t RegisteredMessage::registerMessage(const std::string& name, const std::string& wndProcTemplate)
{
    wndProcTemplate_ = wndProcTemplate;
    registeredMessageId_ = x11_messages::RegisterMessage(codec::ansiToUtf8(name));
    return registeredMessageId_;
}

void RegisteredMessage::send(uint32_t type)
{
    const unsigned long mainWindow = windows_.mainWindow();
    x11_messages::Broadcast(type, mainWindow, mainWindow);
    mainWindowReceived(type, true);
}

void RegisteredMessage::watchMainWindow()
{
    filter_ = std::make_unique<ClientMessageFilter>([this] { return windows_.mainWindow(); },
                                                    [this](uint32_t type) { return mainWindowReceived(type, false); });
}

// The registered message is the page's alone: it is reported by its identifier
// and never handled further, even without a template to report it to. One
// that arrives from the display is reported once the window system's event is
// done with, as the report lets other events run.
bool RegisteredMessage::mainWindowReceived(uint32_t type, bool inPlace)
{
    if (registeredMessageId_ == 0 || type != registeredMessageId_)
        return false;
    if (wndProcTemplate_.empty())
        return true;
    const std::string report = wndProcTemplate_;
    const std::string id = std::to_string(type);
    if (inPlace) {
        bridge_.deliverValue(report, id, "tmp_WndProc_id");
    } else {
        QMetaObject::invokeMethod(
            &reportsAfterTheEvent_, [this, report, id] { bridge_.deliverValue(report, id, "tmp_WndProc_id"); },
            Qt::QueuedConnection);
    }
    return true;
}
