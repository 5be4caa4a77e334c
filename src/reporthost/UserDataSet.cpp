/*
 * Serves the report engine's walk over a JSON array. fill stores the rows and shows the set. The
 * row cursor moved by first, next and prior is compared with the array's end in eof. currentRow
 * turns that cursor into an object row, whose members fieldValue reads as UTF-16 text.
 */
#include "reporthost/UserDataSet.h"

#include "common/Codec.h"
#include "report/ReportError.h"
#include "reporthost/JsonValueText.h"

using Json = nlohmann::ordered_json;

void UserDataSet::fill(const QString& alias, const Json& rows, const std::string& kind)
{
    alias_ = alias;
    rows_ = rows;
    kind_ = kind;
    visible_ = true;
}

bool UserDataSet::eof()
{
    // A non-array or empty array gives last = -1, so every row of 0 or more counts as the end;
    // with 3 rows, row 3 is the end and row -1 after prior is not.
    const long last = rows_.is_array() ? long(rows_.size()) - 1 : -1;
    return row_ > last;
}

void UserDataSet::fieldsList(QStringList& names)
{
    if (kind_ != "JSON" || !rows_.is_array() || rows_.empty())
        return;
    const Json& firstRow = rows_[0];
    if (!firstRow.is_object())
        throw report::ReportError(QStringLiteral("the first row of %1 is not an object").arg(alias_));
    for (auto member = firstRow.begin(); member != firstRow.end(); ++member)
        names << bodyText(member.key());
}

const Json* UserDataSet::currentRow() const
{
    // Any row out of range, negative ones included, and any row that is not an object give null,
    // so fieldValue leaves its value untouched.
    if (kind_ != "JSON" || !rows_.is_array() || row_ < 0 || size_t(row_) >= rows_.size())
        return nullptr;
    const Json& row = rows_[size_t(row_)];
    return row.is_object() ? &row : nullptr;
}

void UserDataSet::fieldValue(const QString& name, QVariant& value)
{
    const Json* row = currentRow();
    if (!row)
        return;
    auto member = row->find(name.toStdString());
    if (member == row->end())
        return;
    value = codec::ansiToUtf16(jsonValueText(*member));
}

void UserDataSet::fieldDisplayText(const QString& name, QString& text)
{
    // Seeding the value with the incoming text keeps that text when the field is missing.
    QVariant value = text;
    fieldValue(name, value);
    text = value.toString();
}
