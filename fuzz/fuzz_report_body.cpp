// The print command's body: any text must become data sets and variables or
// fail with an exception, and walking the data sets must stay in bounds.

#include "printing/F_RM.h"
#include "report/ReportVariables.h"

#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    report::ReportVariables::global().clear();
    TForm_RM host("/tmp/");
    try {
        host.Create_userData(1, {"", std::string(reinterpret_cast<const char*>(data), size), "JSON"});
    } catch (const std::exception&) {
        return 0;
    }
    for (int slot = 1; slot <= TForm_RM::kSlotCount; ++slot) {
        QStringList fields;
        try {
            host.RMUserDatasetGetFieldsList(slot, fields);
        } catch (const std::exception&) {
        }
        fields << QStringLiteral("missing");
        int rows = 0;
        for (host.RMUserDatasetFirst(slot); !host.RMUserDatasetCheckEOF(slot) && rows < 1000; host.RMUserDatasetNext(slot), ++rows)
            for (const QString& field : fields) {
                QVariant value;
                host.RMUserDatasetGetFieldValue(slot, field, value);
            }
        host.RMUserDatasetPrior(slot);
        QVariant value;
        host.RMUserDatasetGetFieldValue(slot, QStringLiteral("x"), value);
    }
    return 0;
}
