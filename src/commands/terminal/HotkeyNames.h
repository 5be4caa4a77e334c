#pragma once
// The page's names for the keys it can bind.

#include <string>
#include <vector>

namespace hotkeys {

// All 51 names, in the order in which "设置热键" reads them.
const std::vector<std::string>& allNames();

// A script counts as set when something is left after cutting blanks and
// control characters (codes up to 32) from both ends.
bool isBound(const std::string& ansiScript);

}  // namespace hotkeys
