#pragma once
// A data set the engine walks while it builds pages. The host supplies them
// (user data sets); the engine finds one by its alias among the visible ones.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

class ReportDataSet {
public:
    virtual ~ReportDataSet() = default;

    virtual QString alias() const = 0;
    virtual bool visible() const = 0;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual void prior() = 0;
    virtual bool eof() = 0;
    virtual void fieldsList(QStringList& names) = 0;
    // The engine passes in the value it holds; the data set may replace it.
    virtual void fieldValue(const QString& name, QVariant& value) = 0;
    virtual void fieldDisplayText(const QString& name, QString& text) = 0;
};

}  // namespace report
