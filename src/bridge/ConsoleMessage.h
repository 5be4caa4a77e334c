#pragma once
// A console message of the page read as key=value lines ended by CR LF.

#include <string>
#include <string_view>

// The value after the first "key=" anywhere in the text, up to the next CR LF;
// empty when the key is missing or no CR LF follows it.
std::string ReadKeyValue(std::string_view text, std::string_view key);

// One message, already in the code page.
//
// Only the start of a message makes it a command or a start request: pages log
// text they did not write (an MQTT payload, a relayed body, a file), and such
// text may carry "cmd=" or "pos_run://" in a later line or behind a prefix.
struct ConsoleMessage {
    std::string text;

    std::string value(std::string_view key) const { return ReadKeyValue(text, key); }
    // The value of the "cmd" line the message begins with; empty for a message
    // that begins otherwise, whatever "cmd=" it holds further on.
    std::string command() const;
    bool isStartRequest() const;
    std::string variable() const { return value("variable"); }
    std::string returnTemplate() const { return value("return"); }
};
