#pragma once
// The properties the inspector edits: every member of the engine's template
// model, as rows of descriptions, one table per kind of thing selected.

#include "PropertyRow.h"
#include "report/ReportTemplate.h"

#include <vector>

namespace report {

class PropertyTable {
public:
    static const std::vector<PropertyRow<ReportObject>>& objectRows();
    static const std::vector<PropertyRow<Band>>& bandRows();
    static const std::vector<PropertyRow<PageSetup>>& pageRows();
};

}  // namespace report
