// Cells of any bytes, stored in SQLite and read back as the query reply: the
// reply is JSON, whatever the cells hold (control characters, quotes,
// backslashes, broken UTF-8), with one object per row, one member per column,
// and every value that is plain ASCII arriving exactly as it was stored.

#include "bridge/ScriptBridge.h"
#include "common/Codec.h"
#include "db/SqliteCommands.h"
#include "doubles/DiscardingScriptTarget.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Harness {
    DiscardingScriptTarget target;
    ScriptBridge bridge{target};
    SqliteCommands commands{bridge};
};

std::string hexLiteral(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string literal = "x'";
    for (const unsigned char byte : bytes) {
        literal += digits[byte >> 4];
        literal += digits[byte & 0xF];
    }
    return literal + "'";
}

bool isPlainAscii(const std::string& bytes)
{
    for (const unsigned char byte : bytes)
        if (byte == 0 || byte >= 0x80)
            return false;
    return true;
}

// A column alias: ASCII without NUL (SQLite ends the statement there), its
// double quotes doubled.
std::string quotedName(const std::string& bytes)
{
    std::string name = "\"";
    for (const char c : bytes) {
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80)
            continue;
        name += c;
        if (c == '"')
            name += c;
    }
    return name + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness harness;
    FuzzedDataProvider input(data, size);
    const size_t columns = input.ConsumeIntegralInRange<size_t>(1, 4);
    const size_t rows = input.ConsumeIntegralInRange<size_t>(0, 4);
    std::vector<std::string> names;
    for (size_t column = 0; column < columns; ++column)
        names.push_back("c" + std::to_string(column) + "_" + input.ConsumeRandomLengthString(8));
    std::vector<std::vector<std::string>> cells(rows);
    for (auto& row : cells)
        for (size_t column = 0; column < columns; ++column)
            row.push_back(input.ConsumeRandomLengthString(32));

    // One SELECT of rows joined by UNION ALL; each cell is a blob cast to text,
    // so any byte reaches the reply as stored.
    std::string sql;
    for (size_t row = 0; row < rows; ++row) {
        sql += row == 0 ? "select " : " union all select ";
        for (size_t column = 0; column < columns; ++column) {
            if (column > 0)
                sql += ", ";
            sql += "cast(" + hexLiteral(cells[row][column]) + " as text)";
            if (row == 0)
                sql += " as " + quotedName(names[column]);
        }
    }
    if (rows == 0)
        sql = "select 1 where 0";

    harness.commands.openIntoSlot("1", ":memory:");
    const std::string reply = codec::ansiToUtf8(harness.commands.queryReply("1", sql));
    const auto parsed = nlohmann::json::parse(reply, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || parsed.value("code", 0) != 1)
        std::abort();
    const auto& answered = parsed.at("data");
    if (!answered.is_array() || answered.size() != rows)
        std::abort();
    for (size_t row = 0; row < rows; ++row) {
        if (!answered[row].is_object() || answered[row].size() != columns)
            std::abort();
        size_t column = 0;
        for (const auto& member : answered[row].items()) {
            const auto& value = member.value();
            if (!value.is_string())
                std::abort();
            const std::string& stored = cells[row][column];
            // nlohmann keeps members sorted by key; the "c<n>_" prefix keeps that the column order.
            if (isPlainAscii(stored) && value.get<std::string>() != stored)
                std::abort();
            ++column;
        }
    }
    return 0;
}
