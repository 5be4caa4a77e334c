#pragma once
// The chunks of a long JSON command, joined in the code page. One buffer serves
// the script dialogs and the local command server alike; only "cmd_begin"
// empties it, so a second "cmd_end" runs the same command again.

#include <string>
#include <string_view>

class CommandBuffer {
public:
    void clear() { text_.clear(); }
    // Amortised growth keeps assembly of many small chunks linear in the total size.
    void append(std::string_view ansiPiece) { text_.append(ansiPiece); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};
