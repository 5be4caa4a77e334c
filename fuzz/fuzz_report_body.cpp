// The print command's body: any text must become data sets and variables or
// fail with an exception, and walking the data sets must stay in bounds.
// libFuzzer takes its longest input from the largest seed, so the seed of
// 120,000 nested arrays lets mutations reach nesting that would exhaust the
// stack of anything following it level by level.

#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"

#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    report::ReportVariables::global().clear();
    ReportHost host("/tmp/");
    try {
        host.createUserData(1, {"", std::string(reinterpret_cast<const char*>(data), size), "JSON"});
    } catch (const std::exception&) {
        return 0;
    }
    for (int slot = 1; slot <= ReportHost::kSlotCount; ++slot) {
        QStringList fields;
        try {
            host.dataSet(slot).fieldsList(fields);
        } catch (const std::exception&) {
        }
        fields << QStringLiteral("missing");
        int rows = 0;
        for (host.dataSet(slot).first(); !host.dataSet(slot).eof() && rows < 1000; host.dataSet(slot).next(), ++rows)
            for (const QString& field : fields) {
                QVariant value;
                host.dataSet(slot).fieldValue(field, value);
            }
        host.dataSet(slot).prior();
        QVariant value;
        host.dataSet(slot).fieldValue(QStringLiteral("x"), value);
    }
    return 0;
}
