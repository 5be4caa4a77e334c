/*
 * Parses JSON with a callback that refuses any object or array opening at depth 64 or deeper,
 * throwing ReportError named after `what`.
 */
#include "report/BoundedJson.h"

#include "report/ReportError.h"

namespace report {

nlohmann::ordered_json parseBoundedJson(std::string_view text, const QString& what)
{
    using Json = nlohmann::ordered_json;
    return Json::parse(text, [&what](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // Depth is counted before the container opens, so 64 nested levels pass and the 65th
        // throws.
        if (opens && depth >= kDeepestJsonNesting)
            throw ReportError(QStringLiteral("%1 is nested deeper than %2 levels").arg(what).arg(kDeepestJsonNesting));
        return true;
    });
}

}  // namespace report
