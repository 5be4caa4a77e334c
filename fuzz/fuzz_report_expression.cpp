// Report expressions and memo texts from templates, which may come from the
// template market: any text must evaluate or raise ReportError, never crash.

#include "report/ExpressionEvaluator.h"
#include "report/ReportError.h"
#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ReportHost* host = [] {
        report::ReportVariables::global().set(QStringLiteral("_total"), QStringLiteral("12.5"));
        report::ReportVariables::global().set(QStringLiteral("_shop"), QString::fromUtf8("一号店"));
        auto* reportHost = new ReportHost("/tmp/");
        // Numbers past the 64-bit integers arrive from pages as they are.
        reportHost->createUserData(
            1, {"", R"({"qty":1e19,"pack":-1,"goods":[{"name":"a","qty":2},{"name":"b"}]})", "JSON"});
        return reportHost;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    // QR pictures would fill the disk: leave that function out.
    if (text.contains(QLatin1String("qrcode"), Qt::CaseInsensitive))
        return 0;
    report::ExpressionEvaluator evaluator(host->report().expressionEnvironment());
    try {
        evaluator.evaluate(text);
    } catch (const report::ReportError&) {
    }
    try {
        evaluator.expandText(text);
    } catch (const report::ReportError&) {
    }
    return 0;
}
