#pragma once
// The page a till shows while pos.ini names no shop service and no start page.
// It is part of the program, not fetched from anywhere: a till that is not set
// up must not load, nor trust, whatever answers on some port of the machine.

#include <QString>

namespace setup_page {

// The page's HTML: which keys of which file to set. `posIniPath` is shown as text.
QString html(const QString& posIniPath);

}  // namespace setup_page
