#pragma once
// Where the terminal dispatch hands commands to the devices, printing, downloads
// and the relay server. The subsystems that own them fill these slots when the
// main window is built; an empty slot does nothing.

#include <functional>
#include <string>

class CommandObject;

struct TerminalHandOffs {
    using Command = std::function<void(const CommandObject& object)>;

    Command startRelayServer;       // "启动服务器"
    Command download;               // "下载"
    // "打印": returns the print stage that replaces "[val]" of "事件_打印结束".
    std::function<std::string(const CommandObject& object)> print;
    // True for a print that opens windows the cashier closes (preview, design,
    // a template update): sent from a script dialog, it runs once the dialog has returned.
    std::function<bool(const CommandObject& object)> printOpensWindows;
    Command connectPriceDisplay;    // "连接价格显示器"
    Command writePriceDisplay;      // "写价格显示器"
    Command disconnectPriceDisplay;  // "断开价格显示器"
    Command connectScale;           // "连接电子秤"
    Command disconnectScale;        // "断开电子秤"
    Command openCashDrawer;         // "开钱箱"
    // Rider "写电子秤": the text's code-page bytes for the scale port.
    std::function<void(const std::string& ansiBytes)> writeScale;
    // Rider "读电子秤": the page's template for each block the scale sends.
    std::function<void(const std::string& ansiTemplate)> readScale;
};
