// What a caller of the relay controls: the request target and the form body,
// read into the parameters the service receives, with the host's cmd_type set,
// and the body as the page's template receives it. Nothing read may be lost or
// invented, nothing the page receives may end a quoted script string, and a
// value the page logs behind a word of its own is no console command.

#include "bridge/ConsoleMessage.h"
#include "common/Codec.h"
#include "transfers/RelayServer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool isCommandType(std::string name)
{
    for (char& c : name)
        c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return name == "cmd_type";
}

bool safeInQuotes(const std::string& encoded)
{
    for (const char c : encoded)
        if (c == '\'' || c == '"' || c == '\\' || c == '\r' || c == '\n' || c == '<' || c == ' ')
            return false;
    return true;
}

}  // namespace

// The input: target, a NUL, then the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string target = "/" + input.substr(0, split);
    const std::string body = split == std::string::npos ? std::string() : input.substr(split + 1);

    auto fields = RelayServer::parameters("POST", target, "application/x-www-form-urlencoded", body);
    RelayServer::setCommandType(fields, "order");
    int commandTypes = 0;
    for (const auto& [name, value] : fields) {
        require(name != "cmd_type" || value == "order");
        commandTypes += isCommandType(name) ? 1 : 0;
        require(safeInQuotes(RelayServer::pageEncoded(value)));
        const ConsoleMessage logged{codec::utf8ToAnsi("relayed " + value)};
        require(logged.command().empty() && !logged.isStartRequest());
    }
    require(commandTypes == 1);
    RelayServer::setCommandType(fields, "");
    for (const auto& field : fields)
        require(!isCommandType(field.first));
    return 0;
}
