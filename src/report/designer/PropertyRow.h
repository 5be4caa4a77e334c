#pragma once
// One property of the engine's model as the inspector shows it: its caption,
// the kind of editor it takes, and how to read and write it on the model.
// A new property of the engine is one more row in PropertyTable.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace report {

enum class PropertyKind {
    Number,      // double; `suffix` says the unit
    Text,        // single-line text or expression
    Flag,        // bool
    Choice,      // int index into `choices`
    Colour,      // colour name ("#rrggbb"), empty for none
    FontFamily,  // a font family name
    DataSet,     // a data set alias, chosen from the report's data sets
};

template <class Model> struct PropertyRow {
    QString key;  // the editor's objectName is "property_" + key
    QString caption;
    PropertyKind kind = PropertyKind::Text;
    std::function<QVariant(const Model&)> get;
    std::function<void(Model&, const QVariant&)> set;
    // Empty: the row applies to every model of this type.
    std::function<bool(const Model&)> appliesTo;
    QStringList choices;
    QString suffix;

    bool applies(const Model& m) const { return !appliesTo || appliesTo(m); }
};

}  // namespace report
