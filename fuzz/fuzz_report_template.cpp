// ".rmf" template files, which arrive by download: parsing must accept or
// refuse with ReportError, and what it accepts must write back and read again.

#include "report/ReportError.h"
#include "report/TemplateFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    try {
        const report::ReportTemplate parsed = report::parseTemplate(bytes);
        const QByteArray written = report::serializeTemplate(parsed);
        if (report::serializeTemplate(report::parseTemplate(written)) != written)
            std::abort();
    } catch (const report::ReportError&) {
    }
    return 0;
}
