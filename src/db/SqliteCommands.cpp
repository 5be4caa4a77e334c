#include "db/SqliteCommands.h"

#include "bridge/ScriptBridge.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/JsonEscape.h"
#include "db/SqliteResultTable.h"

#include <sqlite3.h>

namespace {

std::string failureReply(int code, const std::string& utf8Text)
{
    return "{\"code\":" + std::to_string(code) + ",\"msg\":\"" + ansi::EscapeForJson(codec::utf8ToAnsi(utf8Text)) +
           "\"}";
}

// Appends UTF-8 text escaped for a JSON string (backslash, double quote and
// every control character). The bytes of a multi-byte UTF-8 character are all
// 0x80 or above, so a byte-wise pass never splits one; the code-page escape
// cannot serve here, as it would pair UTF-8 bytes as double-byte characters.
void appendEscapedUtf8(std::string& out, std::string_view utf8)
{
    size_t plainFrom = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char* escape = json_escape::of(utf8[i]);
        if (!escape)
            continue;
        out.append(utf8, plainFrom, i - plainFrom);
        out += escape;
        plainFrom = i + 1;
    }
    out.append(utf8, plainFrom, std::string_view::npos);
}

// Column names go into the reply upper-cased (ASCII letters only, which no
// byte of a multi-byte character can be) and escaped like values, so any
// alias arrives readable and the reply stays valid JSON.
std::string columnKey(std::string utf8Name)
{
    for (char& c : utf8Name)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    std::string key = "\"";
    appendEscapedUtf8(key, utf8Name);
    return key + "\":\"";
}

// The reply is built in UTF-8 and converted to the code page once, which
// gives what converting and escaping each value would: escaping touches only
// ASCII characters, and every value is followed by an ASCII quote, which no
// unfinished UTF-8 sequence can swallow.
std::string successReply(const SqliteResultTable& table)
{
    std::vector<std::string> keys;
    for (const auto& name : table.columnNames())
        keys.push_back(columnKey(name));
    std::string reply = "{\"data\":[";
    for (size_t row = 0; row < table.rowCount(); ++row) {
        reply += row == 0 ? "{" : ",{";
        for (size_t column = 0; column < keys.size(); ++column) {
            if (column > 0)
                reply += ',';
            reply += keys[column];
            appendEscapedUtf8(reply, table.value(row, column));
            reply += '"';
        }
        reply += '}';
    }
    reply += "],\"code\":1,\"msg\":\"success\"}";
    return codec::utf8ToAnsi(reply);
}

}  // namespace

SqliteCommands::SqliteCommands(ScriptBridge& bridge) : bridge_(bridge) {}

SqliteCommands::~SqliteCommands()
{
    for (sqlite3* database : slots_)
        sqlite3_close_v2(database);
}

sqlite3** SqliteCommands::slot(const std::string& ansiSlot)
{
    if (ansiSlot.empty() || ansiSlot == "1")
        return &slots_[0];
    if (ansiSlot == "2")
        return &slots_[1];
    return nullptr;
}

std::string SqliteCommands::openIntoSlot(const std::string& ansiSlot, const std::string& ansiFileName)
{
    sqlite3** target = slot(ansiSlot);
    if (!target)
        return "-1";
    sqlite3* opened = nullptr;
    const int result = sqlite3_open_v2(codec::ansiToUtf8(ansiFileName).c_str(), &opened,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_close(opened);
        return "-1";
    }
    sqlite3_close_v2(*target);
    *target = opened;
    return "1";
}

std::string SqliteCommands::queryReply(const std::string& ansiSlot, const std::string& ansiSql)
{
    sqlite3** source = slot(ansiSlot);
    if (!source)
        return failureReply(-2, "Error executing SQL\rno database slot \"" + codec::ansiToUtf8(ansiSlot) + "\"");
    if (!*source)
        return failureReply(-2, "Error executing SQL\rno database is open in slot " +
                                    std::to_string(source - slots_.data() + 1));
    SqliteResultTable table;
    try {
        table = SqliteResultTable::run(*source, codec::ansiToUtf8(ansiSql));
    } catch (const SqliteResultTable::Failure& failure) {
        return failureReply(-2, failure.what());
    }
    try {
        return successReply(table);
    } catch (const std::exception& failure) {
        return failureReply(-1, std::string("Could not build the reply\r") + failure.what());
    }
}

std::string SqliteCommands::closeSlot(const std::string& ansiSlot)
{
    sqlite3** target = slot(ansiSlot);
    if (!target)
        return "-1";
    if (sqlite3_close(*target) != SQLITE_OK)
        return "-1";  // still busy: the slot keeps its database
    *target = nullptr;
    return "1";
}

void SqliteCommands::create(const ConsoleMessage& message)
{
    bridge_.deliverValue(message.returnTemplate(), openIntoSlot(message.value("Select_DB"), message.value("file_name")),
                         message.variable());
}

void SqliteCommands::getTable(const ConsoleMessage& message)
{
    bridge_.deliverValue(message.returnTemplate(), queryReply(message.value("Select_DB"), message.value("SQL")),
                         message.variable());
}

void SqliteCommands::free(const ConsoleMessage& message)
{
    bridge_.deliverValue(message.returnTemplate(), closeSlot(message.value("Select_DB")), message.variable());
}
