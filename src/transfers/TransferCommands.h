#pragma once
// Downloads and the relay server: the terminal commands "下载" and
// "启动服务器", and the page's reports of the downloads the browser starts.

#include "commands/CommandFamily.h"
#include "transfers/RelayServer.h"
#include "transfers/RelaySettings.h"
#include "transfers/TransferLimits.h"

#include <string>

class BrowserDownloads;
class CommandObject;
class Dialogs;
class MainWindowControl;
class ScriptBridge;

class TransferCommands : public CommandFamily {
public:
    static constexpr const char* kUserAgent = RelayServer::kUserAgent;

    // `ansiServiceApi`: where the relay forwards until "启动服务器" says otherwise.
    // `browserDownloads` may be null where there is no browser.
    TransferCommands(ScriptBridge& bridge, Dialogs& dialogs, MainWindowControl& window,
                     BrowserDownloads* browserDownloads, std::string ansiServiceApi, TransferLimits limits = {});

    void fillHandOffs(TerminalHandOffs& handOffs) override;
    // Also forgets the progress function: none survives from before the start.
    void startUp() override;

    // "下载": fetches "下载地址" into "保存路径" with progress calls to the page
    // function "事件_下载进度", then runs "事件_下载结束".
    void download(const CommandObject& command);
    // "启动服务器": the relay settings, then the relay server on "端口".
    void startRelayServer(const CommandObject& command);

    // Fetches the address into the file (both code page); progress calls run
    // meanwhile, and the main thread's events before each. Fails when the
    // server sends nothing for the download's silence limit.
    bool downloadToFile(const std::string& ansiAddress, const std::string& ansiPath);

    RelayServer& relayServer() { return relay_; }
    const RelaySettings& relaySettings() const { return relaySettings_; }

private:
    void callProgressFunction(const std::string& arguments);

    ScriptBridge& bridge_;
    Dialogs& dialogs_;
    MainWindowControl& window_;
    std::string progressFunction_;  // the last "下载"'s "事件_下载进度", kept for later downloads
    std::string serviceApi_;
    TransferLimits limits_;
    RelaySettings relaySettings_;
    RelayServer relay_;
};
