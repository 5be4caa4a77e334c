#pragma once
// Builds the pages of a report: walks the data bands through their data sets,
// stretches bands to their content, breaks pages and, on continuous receipt
// paper, makes one page as long as its content.

#include "report/ExpressionEvaluator.h"
#include "report/PreparedReport.h"
#include "report/ReportTemplate.h"

#include <QHash>

namespace report {

class PageBuilder {
public:
    // Relative picture paths are read from templateFolder.
    PageBuilder(const ReportTemplate& report, ExpressionEnvironment environment, QString templateFolder);

    // Throws ReportError when an expression or a bar code fails.
    PreparedReport build();

private:
    PreparedReport buildPass(int pageCount, bool* usedPageCount);
    void startPage();
    void finishPage();
    void placeOnPage(std::vector<PreparedItem>& items, double top);
    void emitBand(const Band& band);
    void walkDataBand(size_t index);
    double layoutBand(const Band& band, std::vector<PreparedItem>& items);
    void layoutObject(const ReportObject& object, std::vector<PreparedItem>& items, double* bottom);
    double bottomLimit() const;
    bool shown(const QString& visibleIf);

    const ReportTemplate& report_;
    ExpressionEnvironment environment_;
    QString templateFolder_;
    std::unique_ptr<ExpressionEvaluator> evaluator_;
    QHash<ReportDataSet*, int> rows_;
    PreparedReport result_;
    double y_ = 0;
    bool pageHasBody_ = false;
};

}  // namespace report
