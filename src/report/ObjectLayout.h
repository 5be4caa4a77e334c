#pragma once
// Lays the objects of one band out into page items: expands memo texts,
// shrinks and stretches them to their text, loads pictures, draws bar codes,
// and moves objects under a memo that grew down with it. Where bands go on
// the page is the page builder's concern.

#include "report/ExpressionEvaluator.h"
#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

#include <functional>
#include <vector>

namespace report {

class ObjectLayout {
public:
    // Called before each shown object is laid out, so its totals count the
    // rows of the right scope; `place` is the band whose scope it takes.
    using ScopeChooser = std::function<void(const Band& place, const ReportObject& object)>;

    // Relative picture paths are read from templateFolder.
    ObjectLayout(ExpressionEvaluator& evaluator, QString templateFolder, ScopeChooser chooseScope);

    // Appends the band's items, in mm from its top-left corner; returns the
    // band's height once its memos have stretched. A hidden band adds nothing
    // and is 0 high. Throws ReportError naming the object whose expression failed.
    double layoutBand(const Band& band, const Band& place, std::vector<PreparedItem>& items);
    // Whether a "visible if" condition lets a band or object print; empty always does.
    bool shown(const QString& visibleIf);
    // A line or rectangle object as it prints, into `item`, whose rect is the
    // object's box; the designer draws it the same way.
    static void layoutShape(const ReportObject& object, PreparedItem& item);

private:
    // Lays one object out into items; returns how much it grew past its height.
    double layoutObject(const Band& place, const ReportObject& object, std::vector<PreparedItem>& items);
    void layoutMemo(const ReportObject& o, PreparedItem& item);
    void layoutPicture(const ReportObject& o, PreparedItem& item, std::vector<PreparedItem>& items);
    void layoutBarcode(const ReportObject& o, const PreparedItem& box, std::vector<PreparedItem>& items);

    ExpressionEvaluator& evaluator_;
    QString templateFolder_;
    ScopeChooser chooseScope_;
};

}  // namespace report
