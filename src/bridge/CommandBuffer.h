#pragma once
// The chunks of one long JSON command, joined in the code page. Each source of
// commands (the page's script dialogs, the local command server) has a buffer
// of its own, so one can neither finish nor repeat what the other assembled.
// Only "cmd_begin" empties it, so a second "cmd_end" runs the same command again.

#include <cstddef>
#include <string>
#include <string_view>

class CommandBuffer {
public:
    // Far above any real command (the longest print jobs are a few MB) and low
    // enough that a sender that never ends a command cannot take the till's memory.
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    void clear()
    {
        text_.clear();
        dropped_ = false;
    }

    // Amortised growth keeps assembly of many small chunks linear in the total size.
    // A piece that takes the command past kMaxBytes gives the whole command up,
    // memory and all; later pieces are ignored until the next clear().
    void append(std::string_view ansiPiece)
    {
        if (dropped_)
            return;
        if (ansiPiece.size() > kMaxBytes - text_.size()) {
            std::string().swap(text_);
            dropped_ = true;
            return;
        }
        text_.append(ansiPiece);
    }

    // True from the piece that passed the cap until the next clear().
    bool dropped() const { return dropped_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    bool dropped_ = false;
};
