#pragma once
// The page's registered window message: one message type at a time, shared by
// name with every program of the display, and the script the main window
// reports it to when it arrives.

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>

class ClientMessageFilter;
class NativeWindows;
class ScriptBridge;

class RegisteredMessage {
public:
    RegisteredMessage(ScriptBridge& bridge, NativeWindows& windows);
    ~RegisteredMessage();

    // Replaces the message and its template (code page); returns the message's
    // identifier, 0 for a name the display refuses.
    uint32_t registerMessage(const std::string& name, const std::string& wndProcTemplate);
    uint32_t id() const { return registeredMessageId_; }

    // Sends a message of the type to every top-level window; the main window
    // handles its own in place, before this returns.
    void send(uint32_t type);

    // From now on the main window reports the registered message as it arrives.
    void watchMainWindow();

private:
    bool mainWindowReceived(uint32_t type, bool inPlace);

    ScriptBridge& bridge_;
    NativeWindows& windows_;
    uint32_t registeredMessageId_ = 0;
    std::string wndProcTemplate_;
    QObject reportsAfterTheEvent_;  // reports waiting for the window system's event to be done with
    std::unique_ptr<ClientMessageFilter> filter_;
};
