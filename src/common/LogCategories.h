#pragma once
// The host's log categories. Each subsystem writes to its own, so a reader can
// follow one part (`QT_LOGGING_RULES="till.mqtt.debug=true"`) or filter the
// journal by the category name at the start of every line. Debug lines are off
// unless pos.ini's 调试模式 asks for them.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHost)     // till.host: start, settings, warnings about how the host runs
Q_DECLARE_LOGGING_CATEGORY(lcCommand)  // till.command: the page's commands and their failures
Q_DECLARE_LOGGING_CATEGORY(lcDevice)   // till.device: price display, scale, cash drawer
Q_DECLARE_LOGGING_CATEGORY(lcPrint)    // till.print: printing and the report engine's failures
Q_DECLARE_LOGGING_CATEGORY(lcMqtt)     // till.mqtt: the broker connection
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)  // till.browser: the page, its renderer process

namespace log_categories {

// Switches the debug lines of every till category on or off.
void setDebug(bool on);

}  // namespace log_categories
