#pragma once
// A console value cannot hold a line break, so the page writes "#13" for CR and
// "#10" for LF in values that need one.

#include "common/AnsiText.h"

#include <string>

inline std::string ExpandLineBreakCodes(const std::string& text)
{
    return ansi::ReplaceAll(ansi::ReplaceAll(text, "#13", "\r"), "#10", "\n");
}
