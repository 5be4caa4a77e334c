#pragma once
// Command lines as the page writes them, split the one way for every command
// that starts a program ("cmd", "exec", "打开文件"):
//
// - Blanks (space and tab) separate arguments; a run of them counts as one.
// - A double quote opens a group in which blanks belong to the argument; the
//   next lone double quote closes it. The quotes are dropped, and a group joins
//   the text next to it: `a"b c"d` is the one argument `ab cd`.
// - Empty quotes are an argument of their own: `prog "" x` gives prog, (empty), x.
// - Inside a group, two double quotes stand for one literal double quote and the
//   group goes on: `"""x"""` gives `"x"`, `"say ""hi"""` gives `say "hi"`. This
//   is how programs on the Windows tills read their command lines, so a page
//   that quotes a quote keeps working.
// - A group still open at the end runs to the end of the line.
// - Backslashes are ordinary characters, so a path or an escape passes as written.

#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// UTF-8 (or any code page whose multi-byte characters never hold a blank or a
// double quote byte).
std::vector<std::string> Split(std::string_view commandLine);

}  // namespace command_line
