#pragma once
// Support staff open the browser's developer tools on a running till with
// Ctrl+Shift+F12 and an access token that the shop's service checks.

#include <functional>
#include <string>

class Dialogs;

class DebugConsole {
public:
    static constexpr long kCheckTimeoutMs = 10000;

    // `tokenCheckAddress` ends with "token=" (ServiceEndpoints::tokenCheck()); empty
    // when the till has no service, and then no token is accepted.
    DebugConsole(Dialogs& dialogs, std::string tokenCheckAddress, std::function<void()> openDevTools,
                 long timeoutMs = kCheckTimeoutMs);

    // Run by the debug console shortcut. Asks for the token and opens the developer tools
    // when the service answers a line "code=1"; otherwise says "无效Token".
    // The window waits for the answer, up to the time limit.
    void askTokenAndOpen();

    // The check address for a typed token. The token is percent-encoded as
    // UTF-8, so "&", "#" or a blank in it cannot change the request.
    std::string checkAddress(const std::string& utf8Token) const;

private:
    Dialogs& dialogs_;
    std::string tokenCheckAddress_;
    std::function<void()> openDevTools_;
    long timeoutMs_;
};
