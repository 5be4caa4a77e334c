#pragma once
// JSON from outside the till (print bodies, templates, prepared reports) read
// with a bound on its nesting. nlohmann copies a value level by level, and an
// ordered object copies its members each time it grows, so a file nested a
// hundred thousand levels deep would run the till out of stack; real files
// nest a handful of levels.

#include <QString>
#include <nlohmann/json.hpp>
#include <string_view>

namespace report {

constexpr int kDeepestJsonNesting = 64;

// As nlohmann's parse; throws ReportError ("<what> is nested deeper than 64
// levels") as soon as the text goes deeper, before any of it is kept.
nlohmann::ordered_json parseBoundedJson(std::string_view text, const QString& what);

}  // namespace report
