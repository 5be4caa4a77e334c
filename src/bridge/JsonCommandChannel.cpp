#include "bridge/JsonCommandChannel.h"

#include "bridge/CommandBuffer.h"
#include "common/Codec.h"
#include "common/LogCategories.h"
#include "common/LogRedaction.h"
#include "platform/dialogs/Dialogs.h"

namespace {

constexpr std::string_view kBegin = "cmd_begin";
constexpr std::string_view kChunk = "cmd_list=";
constexpr std::string_view kEnd = "cmd_end";
constexpr std::string_view kBody = "cmd_body=";

// Pages put the keyword first; the keyword's length is cut whatever stands there.
std::string_view afterKeyword(std::string_view text, std::string_view keyword)
{
    return text.size() > keyword.size() ? text.substr(keyword.size()) : std::string_view();
}

QString commandName(const nlohmann::ordered_json& object)
{
    const auto name = object.find("cmd");
    return name != object.end() && name->is_string() ? QString::fromStdString(name->get<std::string>())
                                                     : QStringLiteral("(no cmd)");
}

}  // namespace

void JsonCommandChannel::processEnvelopeText(const std::string& ansiText)
{
    if (ansiText == kBegin) {
        buffer_.clear();
        return;
    }
    if (ansiText.find(kChunk) != std::string::npos) {
        appendChunk(afterKeyword(ansiText, kChunk));
        return;
    }
    if (ansiText == kEnd) {
        if (buffer_.dropped())
            return;  // the cashier was told when it was dropped
        // The buffer keeps its content: a second "cmd_end" repeats the command.
        const std::string assembled = buffer_.text();
        runCommandText(assembled);
        return;
    }
    runCommandText(ansiText);
}

void JsonCommandChannel::appendChunk(std::string_view ansiPiece)
{
    const bool droppedBefore = buffer_.dropped();
    buffer_.append(ansiPiece);
    if (buffer_.dropped() && !droppedBefore)
        dialogs_.message(QStringLiteral("命令过长，已放弃"), QStringLiteral("系统提示"), Dialogs::Icon::Information);
}

void JsonCommandChannel::runCommandText(const std::string& ansiText)
{
    if (ansiText.find(kBody) == std::string::npos) {
        dialogs_.message(codec::ansiToUtf16(ansiText), QStringLiteral("系统提示"), Dialogs::Icon::Information);
        return;
    }
    // A broken or failing command is dropped without a word to the page, which
    // learns outcomes only through the callbacks a command runs; the log names it.
    const std::string_view body = afterKeyword(ansiText, kBody);
    nlohmann::ordered_json object;
    try {
        object = nlohmann::ordered_json::parse(codec::ansiToUtf8(body));
    } catch (const nlohmann::json::exception& broken) {
        // The parser's text quotes the command, so only its number goes in.
        qCWarning(lcCommand).noquote() << QStringLiteral("terminal command is no JSON (error %1),").arg(broken.id)
                                       << log_redaction::sizeOf(std::string(body));
        return;
    }
    if (!object.is_object())
        return;
    qCDebug(lcCommand).noquote() << "terminal command" << commandName(object);
    try {
        executor_(object);
    } catch (const std::exception& failure) {
        qCWarning(lcCommand).noquote() << "terminal command" << commandName(object)
                                       << "failed:" << log_redaction::failure(failure.what());
    } catch (...) {
        qCWarning(lcCommand).noquote() << "terminal command" << commandName(object) << "failed";
    }
}
