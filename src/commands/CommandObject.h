#pragma once
// A terminal command: a JSON object whose members are read by name as texts.
// A missing member reads as the empty text; a member of another JSON type makes
// the read throw CommandReadError, which abandons the rest of the command.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

class CommandReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandObject {
public:
    explicit CommandObject(const nlohmann::ordered_json& object) : object_(object) {}

    // The member's text in the code page; `utf8Name` as written in the JSON.
    std::string text(std::string_view utf8Name) const;

    const nlohmann::ordered_json& json() const { return object_; }

private:
    const nlohmann::ordered_json& object_;
};
