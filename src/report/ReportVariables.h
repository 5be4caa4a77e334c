#pragma once
// The engine's global variable table: name to text, read by every report's
// expressions. It lives for the process; the print command empties it before
// each print, so variables set from one body stay until the next print.

#include <QMap>
#include <QString>

namespace report {

class ReportVariables {
public:
    static ReportVariables& global();

    void clear() { values_.clear(); }
    void set(const QString& name, const QString& value) { values_[name] = value; }
    bool contains(const QString& name) const { return values_.contains(name); }
    QString value(const QString& name) const { return values_.value(name); }
    const QMap<QString, QString>& all() const { return values_; }

private:
    QMap<QString, QString> values_;
};

}  // namespace report
