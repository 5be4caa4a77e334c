#pragma once
// The machine-wide registry of the till: string values under keys whose paths
// are compared without regard to the case of ASCII letters, kept in one SQLite
// file shared by every process on the machine. TILLHOST_REGISTRY names the file
// (a plain path or a SQLite "file:" URI); without it the file is
// /var/lib/tillhost/registry.db. Names and values are code-page texts, stored
// as given.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

struct sqlite3;

class RegistryStore {
public:
    enum class Kind { String = 1, ExpandString = 2, Binary = 3 };

    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr const char* kPathVariable = "TILLHOST_REGISTRY";
    static constexpr const char* kDefaultPath = "/var/lib/tillhost/registry.db";

    // The store at the configured path, opened for writing. Nothing when the
    // process cannot write it (its folder cannot be created, the file or the
    // file system is read-only): that is a till without the rights to change
    // the machine's registry.
    static std::unique_ptr<RegistryStore> openForWriting();
    static std::unique_ptr<RegistryStore> openForWriting(const std::string& path);
    // The store at `path` opened read-only: a reader needs no write rights, and
    // the file is left as it was (no schema, no journal, its mode kept). Nothing
    // when there is no store to read.
    static std::unique_ptr<RegistryStore> openForReading(const std::string& path);
    static std::string configuredPath();

    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // A key path below the machine root: parts separated by "\", one leading
    // "\" allowed. Nothing when the path has an empty part.
    static std::optional<std::string> normaliseKeyPath(const std::string& keyPath);

    bool keyExists(const std::string& keyPath);
    // Creates the key and every missing key on its path; false for a bad path.
    bool createKey(const std::string& keyPath);

    void writeValue(const std::string& keyPath, const std::string& name, Kind kind, const std::string& data);
    // The value of a string kind (plain or expandable, unexpanded).
    std::optional<std::string> readString(const std::string& keyPath, const std::string& name);
    void deleteValue(const std::string& keyPath, const std::string& name);
    // Removes `subKey` of `keyPath` with every key and value below it.
    void deleteKeyTree(const std::string& keyPath, const std::string& subKey);

private:
    explicit RegistryStore(sqlite3* db) : db_(db) {}
    void prepareSchema();
    void execute(const char* sql);

    sqlite3* db_;
};
