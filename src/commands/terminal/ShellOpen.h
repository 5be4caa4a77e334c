#pragma once
// The desktop's "open": a program is started with the parameters; a file, folder
// or address goes to the desktop's handler (xdg-open, found on PATH). Either is
// started as every program the host starts (see program_start), on its own.
// Nothing is reported.

#include <QString>

namespace shell_open {

// `parameters` are split as command lines are written: blanks separate, double
// quotes group.
void open(const QString& file, const QString& parameters);

}  // namespace shell_open
