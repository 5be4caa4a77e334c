/*
 * Serves each relay request on its connection thread. Parameters come from the query and the form
 * body, and cmd_type is forced to the configured value. A request without body gets the
 * missing-body text. Otherwise forward posts the fields under the gate and deadline, and the
 * answer and body are spliced, form-encoded, into the receive template. Before the answer is
 * returned, tellPage runs that script, or shows a box, on the main thread.
 */
#include "transfers/RelayServer.h"

#include "bridge/RequestParams.h"
#include "bridge/ScriptBridge.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "platform/dialogs/Dialogs.h"
#include "transfers/RelaySettings.h"

#include <algorithm>
#include <httplib.h>

namespace {

const char* const kMissingBody = "缺少body";
const char* const kBadData = "数据异常，请检查数据内容";

// Splits on '&' and each piece at its first '='. Empty pieces are skipped, and a piece without '='
// becomes a name with an empty value; for example, "x=1&&y" gives (x,1) and (y,"").
void appendFields(std::string_view encoded, std::vector<http_fetch::FormField>& fields)
{
    size_t start = 0;
    // The <= lets the last piece be read: the text after the final '&', or the whole text when
    // there is none. start then moves past the size and ends the loop.
    while (start <= encoded.size()) {
        size_t end = encoded.find('&', start);
        if (end == std::string_view::npos)
            end = encoded.size();
        if (end > start) {
            const std::string_view field = encoded.substr(start, end - start);
            const size_t equals = field.find('=');
            fields.emplace_back(decodeFormComponent(field.substr(0, equals)),
                                equals == std::string_view::npos ? std::string()
                                                                 : decodeFormComponent(field.substr(equals + 1)));
        }
        start = end + 1;
    }
}

bool named(const http_fetch::FormField& field, std::string_view name)
{
    return ansi::equalsIgnoreCase(field.first, name);
}

std::string valueOf(const std::vector<http_fetch::FormField>& fields, std::string_view name)
{
    for (const auto& field : fields)
        if (named(field, name))
            return field.second;
    return {};
}

}  // namespace

RelayServer::RelayServer(const RelaySettings& settings, ScriptBridge& bridge, Dialogs& dialogs,
                         std::chrono::seconds forwardLimit)
    : settings_(settings),
      bridge_(bridge),
      dialogs_(dialogs),
      forwardLimit_(forwardLimit),
      http_([this](const httplib::Request& request, const std::string& body,
                   httplib::Response& response) { handle(request, body, response); },
            kMaxBodyBytes, {}, kConnectionThreads)
{
}

RelayServer::~RelayServer() { stop(); }

// Stopping first gives a restart a clean state; the gate and the main-thread waits, which stop
// disabled, are enabled again.
bool RelayServer::start(int port)
{
    stop();
    stopping_ = false;
    forwards_.open();
    mainThread_.allowWaiting();
    return http_.start("127.0.0.1", port, LocalRequestGuard());
}

// Requests waiting for the service or the main thread give up, so the stop
// never waits long for them.
void RelayServer::stop()
{
    // The waits are ended before http_.stop(), so connection threads blocked on the gate, the
    // service or the main thread give up rather than hold up the stop.
    stopping_ = true;
    forwards_.close();
    mainThread_.stopWaiting();
    http_.stop();
    serviceSessions_.clear();
}

std::vector<http_fetch::FormField> RelayServer::parameters(const std::string& method, const std::string& target,
                                                           const std::string& contentType, const std::string& body)
{
    std::vector<http_fetch::FormField> fields;
    if (method != "GET" && method != "POST")
        return fields;
    appendFields(queryOf(target), fields);
    if (method == "POST" && isFormBody(contentType))
        appendFields(body, fields);
    return fields;
}

// A second "cmd_type" is dropped too: a service that takes the last of two
// would otherwise let the caller choose it.
void RelayServer::setCommandType(std::vector<http_fetch::FormField>& fields, const std::string& utf8CommandType)
{
    // Example with value "7": (a,1),(CMD_TYPE,x),(cmd_type,y) becomes (a,1),(cmd_type,7), keeping
    // the first one's place. With an empty value, both are erased and nothing is added.
    bool set = false;
    for (auto field = fields.begin(); field != fields.end();) {
        if (!named(*field, "cmd_type")) {
            ++field;
        } else if (!set && !utf8CommandType.empty()) {
            *field = {"cmd_type", utf8CommandType};
            set = true;
            ++field;
        } else {
            field = fields.erase(field);
        }
    }
    if (!set && !utf8CommandType.empty())
        fields.emplace_back("cmd_type", utf8CommandType);
}

std::string RelayServer::pageEncoded(const std::string& utf8Text)
{
    return http_fetch::formEncode(codec::ansiToUtf8(codec::utf8ToAnsi(utf8Text)));
}

void RelayServer::handle(const httplib::Request& request, const std::string& body, httplib::Response& response)
{
    const RelaySettings::Values settings = settings_.get();
    std::vector<http_fetch::FormField> fields = parameters(request.method, request.target,
                                                           request.get_header_value("Content-Type"), body);
    setCommandType(fields, codec::ansiToUtf8(settings.commandType));
    const std::string utf8Body = valueOf(fields, "body");
    if (utf8Body.empty()) {
        response.set_content(kMissingBody, "text/html");
        return;
    }
    const std::string answer = forward(codec::ansiToUtf8(settings.targetUrl), fields);
    std::optional<std::string> script;
    try {
        script = ansi::ReplaceAll(ansi::ReplaceAll(settings.receiveTemplate, "[return]", pageEncoded(answer)), "[val]",
                                  pageEncoded(utf8Body));
    } catch (const std::exception&) {
    }
    // The page is told when the template is set, or when building the script failed. An empty
    // template with a built script skips the main thread entirely.
    if (!script || !settings.receiveTemplate.empty())
        tellPage(script, utf8Body);
    response.set_content(answer, "text/html");
}

// Empty when no place comes free, or the service does not answer, within the limit.
std::string RelayServer::forward(const std::string& targetUrl, const std::vector<http_fetch::FormField>& fields)
{
    // One deadline covers both the wait for a place and the post. For example, with a 30 s limit
    // and 12 s spent queued, the service gets 18000 ms.
    const auto deadline = ForwardGate::Clock::now() + forwardLimit_;
    if (!forwards_.enter(deadline))
        return {};
    http_fetch::PostOptions options;
    options.userAgent = kUserAgent;
    options.keepGoing = [this] { return !stopping_; };
    options.sessions = &serviceSessions_;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ForwardGate::Clock::now());
    // Clamped to at least 1 ms, so a deadline reached just after entering still gives a positive
    // timeout.
    options.timeoutMs = std::max<long>(1, long(left.count()));
    std::string answer = http_fetch::PostForm(targetUrl, fields, options);
    forwards_.leave();
    return answer;
}

// On the main thread, and the answer waits for it: the page has run its
// template before the caller hears back. A script that could not be made or
// run shows the box instead.
void RelayServer::tellPage(const std::optional<std::string>& ansiScript, const std::string& utf8Body)
{
    mainThread_.runAndWait([&bridge = bridge_, &dialogs = dialogs_, ansiScript, utf8Body] {
        if (ansiScript) {
            try {
                // Success returns before the box; a script that throws falls through to the same
                // box as one that could not be built.
                bridge.runScript(*ansiScript);
                return;
            } catch (const std::exception&) {
            }
        }
        dialogs.message(QString::fromUtf8(kBadData) + codec::ansiToUtf16(codec::utf8ToAnsi(utf8Body)),
                        QString::fromUtf8("系统提示"), Dialogs::Icon::Information);
    });
}
