/*
 * Asks for a token in a dialog and sends it to the service's check address within the time limit.
 * The developer tools open only when the reply's code is "1"; an empty entry or a cancelled dialog
 * ends silently.
 */
#include "host/DebugConsole.h"

#include "bridge/ConsoleMessage.h"
#include "common/Codec.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/http/HttpGet.h"

#include <QUrl>

DebugConsole::DebugConsole(Dialogs& dialogs, std::string tokenCheckAddress, std::function<void()> openDevTools,
                           long timeoutMs)
    : dialogs_(dialogs),
      tokenCheckAddress_(std::move(tokenCheckAddress)),
      openDevTools_(std::move(openDevTools)),
      timeoutMs_(timeoutMs)
{
}

std::string DebugConsole::checkAddress(const std::string& utf8Token) const
{
    // The encoded token is appended to the address, which already ends in "token=". For example,
    // "a b&c" becomes "a%20b%26c".
    return tokenCheckAddress_ + QUrl::toPercentEncoding(QByteArray::fromStdString(utf8Token)).toStdString();
}

void DebugConsole::askTokenAndOpen()
{
    const auto token = dialogs_.input(QStringLiteral("程序调试"),
                                      QStringLiteral("请输入Token") + QString(9, QLatin1Char(' ')), QString());
    if (!token || token->isEmpty())
        return;

    std::string reply;
    try {
        // Without a service there is nobody to ask; the typed token alone must not become an address.
        if (!tokenCheckAddress_.empty())
            reply = codec::utf8ToAnsi(http_fetch::FetchUrlText(checkAddress(token->toStdString()), timeoutMs_));
    } catch (const http_fetch::FetchError&) {
        reply.clear();  // an unreachable service accepts no token
    }
    // An empty reply, from a failed fetch or from having no service, has no code and so ends in
    // the message.
    if (ReadKeyValue(reply, "code") == "1")
        openDevTools_();
    else
        dialogs_.message(QStringLiteral("无效Token"), QStringLiteral("系统提示"), Dialogs::Icon::Information);
}
