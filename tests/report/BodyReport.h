#pragma once
// A report of the engine filled from a print body the way the host fills
// one: strings and numbers become "_" variables, each array a data set named
// after it. The two host functions the sample templates call are doubles:
// MoneyCn knows the amounts these tests print, CreateQRCode draws the code
// into a picture in the report's folder (none for a code it cannot draw).

#include "report/Report.h"
#include "report/ReportDataSet.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QString>
#include <memory>
#include <vector>

namespace test_report {

// The rows of one array of the body.
class JsonRows : public report::ReportDataSet {
public:
    JsonRows(QString alias, QJsonArray rows) : alias_(std::move(alias)), rows_(std::move(rows)) {}

    QString alias() const override { return alias_; }
    bool visible() const override { return true; }
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    void prior() override { --row_; }
    bool eof() override { return row_ >= rows_.size(); }
    void fieldsList(QStringList& names) override;
    void fieldValue(const QString& name, QVariant& value) override;
    void fieldDisplayText(const QString& name, QString& text) override;

private:
    QString alias_;
    QJsonArray rows_;
    int row_ = 0;
};

class BodyReport {
public:
    // Pictures the CreateQRCode double draws go to `folder`.
    explicit BodyReport(QString folder);
    ~BodyReport();
    BodyReport(const BodyReport&) = delete;
    BodyReport& operator=(const BodyReport&) = delete;

    // Empties the global variables and fills them and the data sets from the body (UTF-8 JSON).
    void fill(const QByteArray& bodyUtf8);
    report::Report& report() { return report_; }
    const report::Report& report() const { return report_; }

private:
    bool callFunction(const QString& name, const QStringList& arguments, report::ExpressionEvaluator& evaluator,
                      QString& value);
    QString drawQrCode(const QString& code);

    QString folder_;
    report::Report report_;
    std::vector<std::unique_ptr<JsonRows>> dataSets_;
    int pictures_ = 0;
};

}  // namespace test_report
