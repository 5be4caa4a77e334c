#pragma once
// Command lines as the page writes them: blanks separate arguments and a pair of
// double quotes groups blanks into one argument (the quotes are dropped).

#include <string>
#include <string_view>
#include <vector>

namespace command_line {

std::vector<std::string> Split(std::string_view commandLine);

}  // namespace command_line
