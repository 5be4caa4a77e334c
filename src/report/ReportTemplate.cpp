/*
 * Looks up bands and objects in a template and works out how wide one column is.
 */
#include "report/ReportTemplate.h"

#include <algorithm>

namespace report {

ReportObject* ReportTemplate::findObject(const QString& name)
{
    // Searches band by band in order and returns the first object with the name.
    for (Band& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name == name)
                return &o;
    return nullptr;
}

const Band* ReportTemplate::findBandNamed(const QString& name) const
{
    for (const Band& b : bands)
        if (!name.isEmpty() && b.name == name)
            return &b;
    return nullptr;
}

double columnWidth(const ColumnLayout& columns, double available)
{
    if (columns.widthMm > 0)
        return columns.widthMm;
    const int n = std::max(1, columns.count);
    // For 190 mm, 3 columns and a 5 mm gap this gives (190 − 10) / 3 = 60 mm; a count of 0 or less
    // counts as 1.
    return std::max(1.0, (available - columns.gapMm * (n - 1)) / n);
}

const Band* ReportTemplate::findBand(BandKind kind) const
{
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

}  // namespace report
