#pragma once
// The designer's Chinese words for band and object kinds, and the order bands
// take in a template (the order the page builder walks them in). A kind the
// engine gains is one case here and one entry in the lists.

#include "report/ReportTemplate.h"

#include <QString>
#include <vector>

namespace report {

class DesignNames {
public:
    static QString bandCaption(BandKind kind);
    static QString objectCaption(ObjectKind kind);
    static const std::vector<BandKind>& bandKinds();
    static const std::vector<ObjectKind>& objectKinds();
    // Where a new band of this kind goes: after every band that walks before it.
    static int bandRank(BandKind kind);
    // The name prefix of new objects, as the sample templates name them ("Memo1").
    static QString objectPrefix(ObjectKind kind);
};

}  // namespace report
