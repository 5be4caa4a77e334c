#include "platform/registry/RegistryStore.h"

#include "common/AnsiText.h"
#include "common/Codec.h"
#include "platform/files/FileAccess.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr int kBusyTimeoutMs = 5000;

// Keys and names compare without the case of ASCII letters; letters inside a
// double-byte character are left alone.
std::string fold(const std::string& text)
{
    std::string folded = text;
    for (size_t i = 0; i < folded.size();) {
        const size_t length = ansi::charLength(folded, i);
        if (length == 1 && folded[i] >= 'A' && folded[i] <= 'Z')
            folded[i] = static_cast<char>(folded[i] - 'A' + 'a');
        i += length;
    }
    return folded;
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            throw RegistryStore::Failure(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& text)
    {
        sqlite3_bind_blob(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, int number)
    {
        sqlite3_bind_int(statement_, index, number);
        return *this;
    }
    // True while there is a row.
    bool step()
    {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW)
            return true;
        if (result == SQLITE_DONE)
            return false;
        throw RegistryStore::Failure(sqlite3_errmsg(db_));
    }
    std::string text(int column)
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
    }
    int number(int column) { return sqlite3_column_int(statement_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// A path SQLite takes for a file name (no "file:" URI, no store in memory).
bool isFilePath(const std::string& path) { return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0; }

// A store made before (by an older host, by SQLite itself for a file: URI)
// may let others read it; SQLite gives its journal files the store's mode.
void withholdFromOthers(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return;  // in memory
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    file_access::withholdFromOthers(fd);
    ::close(fd);
}

}  // namespace

std::string RegistryStore::configuredPath()
{
    const char* path = std::getenv(kPathVariable);
    return (path && *path) ? std::string(path) : std::string(kDefaultPath);
}

std::unique_ptr<RegistryStore> RegistryStore::openForWriting() { return openForWriting(configuredPath()); }

std::unique_ptr<RegistryStore> RegistryStore::openForWriting(const std::string& path)
{
    if (isFilePath(path)) {
        std::error_code error;
        const auto folder = std::filesystem::path(path).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder, error);
        if (error)
            return nullptr;
        // Made here rather than by SQLite, which would give others what the
        // umask leaves them; every till user of the group writes the store.
        file_access::createWithMode(path, file_access::kSharedMode);
    }
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK || sqlite3_db_readonly(db, "main") != 0) {
        sqlite3_close(db);
        return nullptr;
    }
    withholdFromOthers(db);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    std::unique_ptr<RegistryStore> store(new RegistryStore(db));
    try {
        store->prepareSchema();
    } catch (const Failure&) {
        return nullptr;  // a file that cannot be written to
    }
    return store;
}

namespace {

// A store configured as a URI that asks for "mode=rw" or "mode=rwc" would make
// SQLite refuse the read-only open, so a read asks for "mode=ro" instead.
std::string readOnlyAddress(const std::string& path)
{
    if (path.rfind("file:", 0) != 0)
        return path;
    const size_t query = path.find('?');
    if (query == std::string::npos)
        return path;
    for (size_t at = path.find("mode=", query); at != std::string::npos; at = path.find("mode=", at + 1)) {
        if (path[at - 1] != '?' && path[at - 1] != '&')
            continue;
        const size_t value = at + 5;
        const size_t end = path.find_first_of("&#", value);
        const std::string mode = path.substr(value, end == std::string::npos ? std::string::npos : end - value);
        if (mode == "rw" || mode == "rwc")
            return path.substr(0, value) + "ro" + (end == std::string::npos ? "" : path.substr(end));
        break;
    }
    return path;
}

}  // namespace

std::unique_ptr<RegistryStore> RegistryStore::openForReading(const std::string& path)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(readOnlyAddress(path).c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return std::unique_ptr<RegistryStore>(new RegistryStore(db));
}

RegistryStore::~RegistryStore() { sqlite3_close(db_); }

void RegistryStore::execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw Failure(text);
    }
}

void RegistryStore::prepareSchema()
{
    // BEGIN IMMEDIATE takes the write lock, so a store that cannot be written
    // is found here rather than at the first change.
    execute("BEGIN IMMEDIATE;"
            "CREATE TABLE IF NOT EXISTS reg_key(path BLOB PRIMARY KEY, shown BLOB NOT NULL);"
            "CREATE TABLE IF NOT EXISTS reg_value(key_path BLOB NOT NULL, name BLOB NOT NULL,"
            " shown BLOB NOT NULL, kind INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key_path, name));"
            "INSERT OR IGNORE INTO reg_key(path, shown) VALUES(x'', x'');"
            "COMMIT;");
}

std::optional<std::string> RegistryStore::normaliseKeyPath(const std::string& keyPath)
{
    std::string path = keyPath;
    if (!path.empty() && path.front() == '\\')
        path.erase(0, 1);
    if (path.empty())
        return path;
    // An empty part ("a\\b", a trailing "\") names no key.
    if (path.back() == '\\' || path.find("\\\\") != std::string::npos)
        return std::nullopt;
    return path;
}

bool RegistryStore::keyExists(const std::string& keyPath)
{
    const auto path = normaliseKeyPath(keyPath);
    if (!path)
        return false;
    Statement query(db_, "SELECT 1 FROM reg_key WHERE path = ?");
    return query.bind(1, fold(*path)).step();
}

bool RegistryStore::createKey(const std::string& keyPath)
{
    const auto path = normaliseKeyPath(keyPath);
    if (!path)
        return false;
    execute("BEGIN IMMEDIATE");
    try {
        // Every key on the path, the shortest first; an existing key keeps the
        // spelling it was created with.
        size_t end = 0;
        while (!path->empty()) {
            end = path->find('\\', end);
            const std::string prefix = path->substr(0, end);
            Statement insert(db_, "INSERT OR IGNORE INTO reg_key(path, shown) VALUES(?, ?)");
            insert.bind(1, fold(prefix)).bind(2, prefix).step();
            if (end == std::string::npos)
                break;
            ++end;
        }
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return true;
}

void RegistryStore::writeValue(const std::string& keyPath, const std::string& name, Kind kind, const std::string& data)
{
    const auto path = normaliseKeyPath(keyPath);
    if (!path || !keyExists(*path))
        throw Failure("the key does not exist");
    Statement upsert(db_, "INSERT INTO reg_value(key_path, name, shown, kind, data) VALUES(?, ?, ?, ?, ?) "
                          "ON CONFLICT(key_path, name) DO UPDATE SET kind = excluded.kind, data = excluded.data");
    upsert.bind(1, fold(*path)).bind(2, fold(name)).bind(3, name).bind(4, static_cast<int>(kind)).bind(5, data).step();
}

std::optional<std::string> RegistryStore::readString(const std::string& keyPath, const std::string& name)
{
    const auto path = normaliseKeyPath(keyPath);
    if (!path)
        return std::nullopt;
    Statement query(db_, "SELECT kind, data FROM reg_value WHERE key_path = ? AND name = ?");
    if (!query.bind(1, fold(*path)).bind(2, fold(name)).step())
        return std::nullopt;
    const int kind = query.number(0);
    if (kind != static_cast<int>(Kind::String) && kind != static_cast<int>(Kind::ExpandString))
        return std::nullopt;
    return query.text(1);
}

void RegistryStore::deleteValue(const std::string& keyPath, const std::string& name)
{
    const auto path = normaliseKeyPath(keyPath);
    if (!path)
        throw Failure("bad key path");
    Statement remove(db_, "DELETE FROM reg_value WHERE key_path = ? AND name = ?");
    remove.bind(1, fold(*path)).bind(2, fold(name)).step();
}

void RegistryStore::deleteKeyTree(const std::string& keyPath, const std::string& subKey)
{
    const auto path = normaliseKeyPath(keyPath);
    const auto sub = normaliseKeyPath(subKey);
    if (!path || !sub)
        throw Failure("bad key path");
    if (sub->empty())
        return;  // names no sub-key; the key itself is never removed this way
    const std::string target = fold(path->empty() ? *sub : *path + "\\" + *sub);
    const std::string below = target + "\\";
    execute("BEGIN IMMEDIATE");
    try {
        // Paths are compared as bytes: substr on a BLOB counts bytes.
        Statement values(db_, "DELETE FROM reg_value WHERE key_path = ?1 OR substr(key_path, 1, length(?2)) = ?2");
        values.bind(1, target).bind(2, below).step();
        Statement keys(db_, "DELETE FROM reg_key WHERE path = ?1 OR substr(path, 1, length(?2)) = ?2");
        keys.bind(1, target).bind(2, below).step();
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
