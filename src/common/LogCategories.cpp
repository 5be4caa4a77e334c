#include "common/LogCategories.h"

// Info is each category's lowest level until 调试模式 lowers it.
Q_LOGGING_CATEGORY(lcHost, "till.host", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCommand, "till.command", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDevice, "till.device", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPrint, "till.print", QtInfoMsg)
Q_LOGGING_CATEGORY(lcMqtt, "till.mqtt", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBrowser, "till.browser", QtInfoMsg)

namespace log_categories {

void setDebug(bool on)
{
    QLoggingCategory::setFilterRules(on ? QStringLiteral("till.*.debug=true") : QStringLiteral("till.*.debug=false"));
}

}  // namespace log_categories
