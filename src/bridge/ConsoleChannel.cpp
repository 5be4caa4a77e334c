#include "bridge/ConsoleChannel.h"

#include "bridge/ScriptBridge.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"

#include <algorithm>
#include <stdexcept>

ConsoleChannel::ConsoleChannel(ScriptBridge& bridge, std::string hostVersion, std::string executablePath,
                               std::vector<std::string> arguments)
    : bridge_(bridge),
      hostVersion_(std::move(hostVersion)),
      executablePath_(std::move(executablePath)),
      arguments_(std::move(arguments))
{
    arguments_.resize(4);
}

void ConsoleChannel::declare(int rank, const std::string& utf8Name)
{
    const std::string name = codec::utf8ToAnsi(utf8Name);
    // Two families under one name, or two names at one place, would leave the
    // order to whichever registered first: refused when the host is built and tested.
    for (const Row& row : rows_) {
        if (row.ansiName == name)
            throw std::invalid_argument("console command " + utf8Name + " declared twice");
        if (row.rank == rank)
            throw std::invalid_argument("console command " + utf8Name + " takes the rank of " +
                                        codec::ansiToUtf8(row.ansiName));
    }
    const auto later = std::find_if(rows_.begin(), rows_.end(), [rank](const Row& row) { return row.rank > rank; });
    rows_.insert(later, Row{rank, name, {}, {}});
}

std::vector<std::string> ConsoleChannel::commandNames() const
{
    std::vector<std::string> names;
    for (const Row& row : rows_)
        names.push_back(codec::ansiToUtf8(row.ansiName));
    return names;
}

ConsoleChannel::Row& ConsoleChannel::rowNamed(const std::string& utf8Name)
{
    const std::string name = codec::utf8ToAnsi(utf8Name);
    for (Row& row : rows_)
        if (row.ansiName == name)
            return row;
    // A handler under a name the table lacks would never run: a misspelt name
    // must show when the host is built and tested, not at the till.
    throw std::invalid_argument("no console command named " + utf8Name);
}

void ConsoleChannel::setHandler(const std::string& utf8Name, Handler handler)
{
    rowNamed(utf8Name).handler = std::move(handler);
}

void ConsoleChannel::setQueryHandler(ContinuingHandler handler)
{
    rowNamed("执行SQL").continuingHandler = std::move(handler);
}

void ConsoleChannel::handleConsoleMessage(const QString& message)
{
    const ConsoleMessage parsed{codec::utf16ToAnsi(message)};
    try {
        dispatch(parsed);
    } catch (const std::exception& failure) {
        logFailure(parsed, failure.what());
    } catch (...) {
        // A failure the command did not expect ends this message only.
        logFailure(parsed, "unexpected failure");
    }
}

// The command's name and the failure only: the message's other values may be
// anything the page sends, passwords included.
void ConsoleChannel::logFailure(const ConsoleMessage& message, const char* reason)
{
    qCWarning(lcCommand).noquote() << "console command" << QString::fromStdString(codec::ansiToUtf8(message.command()))
                                   << "failed:" << log_redaction::failure(reason);
}

void ConsoleChannel::dispatch(const ConsoleMessage& message)
{
    const std::string command = message.command();
    if (!command.empty())
        qCDebug(lcCommand).noquote() << "console command" << QString::fromStdString(codec::ansiToUtf8(command));
    for (const auto& row : rows_) {
        if (command != row.ansiName)
            continue;
        if (!row.continuingHandler) {
            if (row.handler)
                row.handler(message);
            return;
        }
        if (!row.continuingHandler(message))
            return;
    }
    if (message.isStartRequest())
        answerStartRequest();
}

void ConsoleChannel::answerStartRequest()
{
    auto quoted = [](const std::string& text) { return "\"" + ansi::EscapeForScript(text) + "\""; };
    std::string object = "{p0:" + quoted(executablePath_);
    for (size_t i = 0; i < 4; ++i)
        object += ",p" + std::to_string(i + 1) + ":" + quoted(arguments_[i]);
    object += "}";
    bridge_.runScript("pos_run('" + hostVersion_ + "'," + object + ");");
}
