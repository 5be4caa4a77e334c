#pragma once
// One of the report host's eight user data sets: the rows of one array of a
// print body, walked by the engine. Until it is filled it is hidden and at
// its end.

#include "report/ReportDataSet.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

class UserDataSet : public report::ReportDataSet {
public:
    // Makes the data set visible under `alias` with the rows of `rows` (an
    // array); kind "JSON" is the only kind whose fields can be read.
    void fill(const QString& alias, const nlohmann::ordered_json& rows, const std::string& kind);

    QString alias() const override { return alias_; }
    bool visible() const override { return visible_; }
    // The row the walk stands on; prior has no lower bound.
    int32_t row() const { return row_; }

    void first() override { row_ = 0; }
    void next() override { ++row_; }
    void prior() override { --row_; }
    bool eof() override;
    // The members of the first row; throws ReportError when it is no object.
    void fieldsList(QStringList& names) override;
    // A member of the current row; leaves value as it is when there is none.
    void fieldValue(const QString& name, QVariant& value) override;
    void fieldDisplayText(const QString& name, QString& text) override;

private:
    const nlohmann::ordered_json* currentRow() const;

    QString alias_;
    bool visible_ = false;
    int32_t row_ = 0;
    nlohmann::ordered_json rows_ = nlohmann::ordered_json::array();
    std::string kind_;
};
