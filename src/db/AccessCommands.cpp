/*
 * Carries out "创建ACCESS" and "执行SQL" against one ODBC connection that the object keeps. Every
 * answer is a fixed event literal below or a row event, which send() puts in place of "[val]" in
 * the message's return template and runs through the bridge. runStatement() first reconnects and
 * reports the result. It then runs the statement through runAccessQuery(), which converts it with
 * ConvertAccessSql when asked, and streams the rows through sendRows(). Once the statement has
 * run, it always ends with the end event.
 */
#include "db/AccessCommands.h"

#include "bridge/ScriptBridge.h"
#include "common/AnsiText.h"
#include "common/Codec.h"
#include "common/LineBreakCodes.h"
#include "db/AccessSqlConversion.h"
#include "db/AutomationObjects.h"
#include "platform/odbc/OdbcConnection.h"
#include "platform/odbc/OdbcQuery.h"
#include "platform/odbc/WindowsConnectionForms.h"

#include <QFileInfo>

namespace {

// The code field gives the outcome: 1 for success and a negative number for failure. For "SQL", 2
// marks the end of the rows.
const std::string& fileExists() { return ANSI("{event:\"CreateOleObject\",code:-1,msg:\"文件已存在\"}"); }
const std::string& fileCreated() { return ANSI("{event:\"CreateOleObject\",code:1,msg:\"创建成功！\"}"); }
const std::string& creationFailed() { return ANSI("{event:\"CreateOleObject\",code:-2,msg:\"对象创建失败\"}"); }
const std::string& connected() { return ANSI("{event:\"Connected\",code:1,msg:\"连接成功！\"}"); }
const std::string& connectionFailed() { return ANSI("{event:\"Connected\",code:-1,msg:\"连接失败！\"}"); }
const std::string& statementFailed() { return ANSI("{event:\"SQL\",code:-1,msg:\"SQL执行失败！\"}"); }
const std::string& rowEventStart() { return ANSI("{event:\"SQL\",code:1,msg:\"SQL执行中\",data:"); }
const std::string& endOfRows() { return ANSI("{event:\"SQL\",code:2,msg:\"SQL执行结束\"}"); }

// A field name as the key of a script object: as it is when it is a plain
// identifier, which is what pages read; otherwise ("count(*)", "单价（元）",
// "a b") quoted and escaped, so the row still parses and keeps the same key.
std::string objectKey(const std::string& ansiName)
{
    // Only ASCII letters, digits, "_" and "$" count, and a digit may not come first. Any byte of a
    // double-byte name therefore forces quoting: "ID" stays ID, while "count(*)" becomes
    // "\"count(*)\"".
    const auto identifierChar = [](char c, bool first) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
               (!first && c >= '0' && c <= '9');
    };
    bool plain = !ansiName.empty();
    for (size_t i = 0; plain && i < ansiName.size(); ++i)
        plain = identifierChar(ansiName[i], i == 0);
    return plain ? ansiName : "\"" + ansi::EscapeForJson(ansiName) + "\"";
}

// {NAME:"value",...,ROW_ID:n}: values escaped as JSON strings are, so a page
// may also hand the row to a JSON parser; a field the driver cannot give
// as text is sent empty.
std::string rowObject(OdbcQuery& query, const std::vector<std::string>& ansiKeys, long long rowNumber)
{
    // Fields ID and NAME with values 7 and a, at row 1, give {ID:"7",NAME:"a",ROW_ID:1}. Each
    // value leaves a trailing comma, so ROW_ID follows directly.
    std::string row = "{";
    for (size_t field = 0; field < ansiKeys.size(); ++field) {
        row += ansiKeys[field];
        // The driver's text is UTF-8. It is converted to the code page before escaping, since the
        // whole event is code-page text.
        if (const auto value = query.text(field)) {
            row += ":\"";
            row += ansi::EscapeForJson(codec::utf8ToAnsi(*value));
            row += "\",";
        } else {
            row += ":\"\", ";
        }
    }
    row += "ROW_ID:" + std::to_string(rowNumber) + "}";
    return row;
}

}  // namespace

AccessCommands::AccessCommands(ScriptBridge& bridge) : bridge_(bridge) {}

AccessCommands::~AccessCommands() = default;

void AccessCommands::createConnection()
{
    try {
        // An existing connection is kept. If construction throws, connection_ stays null, and
        // connect() calls this again later.
        if (!connection_)
            connection_ = std::make_unique<OdbcConnection>();
    } catch (const OdbcError&) {
        // No driver manager to speak to: every "执行SQL" tries again, and fails to connect.
    }
}

void AccessCommands::send(const std::string& ansiTemplate, const std::string& ansiEvent)
{
    // Every occurrence of "[val]" in the template is replaced.
    bridge_.runScript(ansi::ReplaceAll(ansiTemplate, "[val]", ansiEvent));
}

void AccessCommands::createDatabase(const ConsoleMessage& message)
{
    const std::string databaseName = message.value("db_name");
    const std::string identifier = message.value("db_oleobject_name");
    const std::string connectionString = message.value("connectionString");
    const std::string answer = message.returnTemplate();
    // An existing file stops creation before any object is tried. An empty name skips this test.
    if (!databaseName.empty() && QFileInfo::exists(codec::ansiToUtf16(databaseName))) {
        send(answer, fileExists());
        return;
    }
    // AutomationObjects takes UTF-8, so both texts are converted from the code page.
    const bool created = AutomationObjects::createDatabase(codec::ansiToUtf8(identifier),
                                                           codec::ansiToUtf8(connectionString));
    send(answer, created ? fileCreated() : creationFailed());
}

bool AccessCommands::connect(const std::string& ansiConnectionString)
{
    createConnection();
    if (!connection_)
        return false;
    try {
        // The previous connection is always dropped first. connectionString_ is recorded before
        // the attempt, because runAccessQuery hands it to ConvertAccessSql.
        connection_->disconnect();
        connectionString_ = ansiConnectionString;
        const auto odbc = WindowsConnectionForms::toOdbc(codec::ansiToUtf8(ansiConnectionString));
        // Nothing from toOdbc means the page's form is not understood, and the call fails without
        // connecting.
        if (!odbc)
            return false;
        connection_->connect(*odbc);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::unique_ptr<OdbcQuery> AccessCommands::runAccessQuery(const std::string& ansiSql, bool convert)
{
    const std::string sql = convert ? ConvertAccessSql(ansiSql, connectionString_) : ansiSql;
    try {
        auto query = connection_->execute(codec::ansiToUtf8(sql));
        if (query->fieldNames().empty())
            return nullptr;  // carried out, but there is no result set to open
        return query;
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool AccessCommands::runStatement(const ConsoleMessage& message)
{
    const std::string connectionString = message.value("connectionString");
    const std::string answer = message.returnTemplate();
    const std::string sql = ExpandLineBreakCodes(message.value("SQL"));
    const bool convert = message.value("convert") == "1";
    // Nothing at all is sent when either text is missing.
    if (connectionString.empty() || answer.empty())
        return false;
    if (!connect(connectionString)) {
        send(answer, connectionFailed());
        return false;
    }
    // The connected event goes out before the SQL check, so a message with empty SQL still reports
    // its connection and then returns false.
    send(answer, connected());
    if (sql.empty())
        return false;

    if (auto query = runAccessQuery(sql, convert))
        sendRows(*query, answer);
    else
        send(answer, statementFailed());
    // The end event follows either the rows or the failure event, so a page can always wait for
    // code 2.
    send(answer, endOfRows());
    return true;
}

void AccessCommands::sendRows(OdbcQuery& query, const std::string& ansiTemplate)
{
    std::vector<std::string> keys;
    // Keys are built once per query, in field order, which is the order in which rowObject reads
    // the values.
    for (const auto& name : query.fieldNames())
        keys.push_back(objectKey(codec::utf8ToAnsi(name)));
    // Numbering starts at 1, and each number becomes the row's ROW_ID.
    long long rowNumber = 0;
    while (query.next()) {
        bridge_.letEventsRun();
        // Another "执行SQL" among those events reconnects, which closes this query.
        if (!query.isOpen())
            break;
        // rowEventStart leaves "data:" open; the row object and the closing brace complete the
        // literal.
        send(ansiTemplate, rowEventStart() + rowObject(query, keys, ++rowNumber) + "}");
    }
}
