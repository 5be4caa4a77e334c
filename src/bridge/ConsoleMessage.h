#pragma once
// A console message of the page read as key=value lines ended by CR LF.

#include <string>
#include <string_view>

// The value after the first "key=" anywhere in the text, up to the next CR LF;
// empty when the key is missing or no CR LF follows it.
std::string ReadKeyValue(std::string_view text, std::string_view key);

// One message, already in the code page.
struct ConsoleMessage {
    std::string text;

    std::string value(std::string_view key) const { return ReadKeyValue(text, key); }
    std::string command() const { return value("cmd"); }
    std::string variable() const { return value("variable"); }
    std::string returnTemplate() const { return value("return"); }
};
