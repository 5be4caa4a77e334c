// Templates, which arrive by download, laid out into pages over a few rows of
// data: any band and column layout must build pages or fail with ReportError,
// never loop, crash or overrun.

#include "report/Report.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"
#include "report/TemplateFile.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QStringList>
#include <QVariant>
#include <cstddef>
#include <cstdint>

namespace {

// Three rows in two groups under the names templates use.
class FewRows : public report::ReportDataSet {
public:
    explicit FewRows(QString alias) : alias_(std::move(alias)) {}
    QString alias() const override { return alias_; }
    bool visible() const override { return true; }
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    void prior() override { --row_; }
    bool eof() override { return row_ >= 3; }
    void fieldsList(QStringList& names) override
    {
        names = {QStringLiteral("day"), QStringLiteral("amount"), QStringLiteral("id")};
    }
    void fieldValue(const QString& name, QVariant& value) override
    {
        if (eof() || row_ < 0)
            return;
        if (name == QLatin1String("day"))
            value = row_ < 2 ? QStringLiteral("d1") : QStringLiteral("d2");
        else if (name == QLatin1String("amount"))
            value = QString::number(row_ + 1);
        else if (name == QLatin1String("id") || name == QLatin1String("order"))
            value = QString::number(row_ % 2);
    }
    void fieldDisplayText(const QString& name, QString& text) override
    {
        QVariant v = QString();
        fieldValue(name, v);
        text = v.toString();
    }

private:
    QString alias_;
    int row_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_report_pages";
    static char* argv[] = {name, nullptr};
    // Fonts need an application; it is never destroyed, as tearing Qt down
    // after libFuzzer has finished crashes in its exit handlers.
    static QGuiApplication* const app = new QGuiApplication(argc, argv);
    (void)app;
    static FewRows sales(QStringLiteral("sales")), lines(QStringLiteral("lines"));
    try {
        report::Report report;
        report.setReportTemplate(report::parseTemplate(QByteArray(reinterpret_cast<const char*>(data), int(size))));
        report.addDataSet(&sales);
        report.addDataSet(&lines);
        report.prepareReport();
    } catch (const report::ReportError&) {
    }
    return 0;
}
