#pragma once
// A connection string read as its key=value attributes, separated by ";".
// Values may stand in braces (ODBC: "{a;b}", "}}" for "}") or in quotes (ADO:
// "'a;b'" or "\"a;b\"", the quote doubled inside). Keys compare without regard
// to case or surrounding blanks. Texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OdbcConnectionString {
public:
    struct Attribute {
        std::string key;
        std::string value;
    };

    static OdbcConnectionString parse(std::string_view text);

    std::optional<std::string> value(std::string_view key) const;
    // Replaces the value of the key, or adds the key at the end.
    void set(std::string_view key, std::string value);
    void remove(std::string_view key);

    // The attributes as an ODBC string; values that need it are put in braces.
    std::string text() const;
    const std::vector<Attribute>& attributes() const { return attributes_; }

    static bool sameKey(std::string_view a, std::string_view b);

private:
    std::vector<Attribute> attributes_;
};
