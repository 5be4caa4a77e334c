#pragma once
// The desktop's "open": a program is started with the parameters; a file, folder
// or address goes to the desktop's handler (xdg-open, found on PATH). Either is
// started as every program the host starts (see program_start), on its own.
// Nothing is reported.

#include <QString>

namespace desktop_opener {

// `parameters` are split as "exec" splits its command line (see command_line).
void open(const QString& file, const QString& parameters);

}  // namespace desktop_opener
