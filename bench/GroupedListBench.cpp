// An A4 sales list of 10,000 rows grouped by day and by category, with
// subtotals per group and a total, to PDF through the report host; against
// Qt WebEngine printing the same rows as an HTML table (printToPdf) in the
// same run. Prints both times (median of 3), the pages and their ratio.

#include "BenchSupport.h"
#include "ReceiptReport.h"
#include "WebEnginePdf.h"
#include "report/TemplateFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <cstdio>
#include <vector>

namespace {

// With these counts, sales() gives 1,000 rows per day and 200 rows per category within a day.
constexpr int kRows = 10000;
constexpr int kDays = 10;
constexpr int kCategoriesPerDay = 5;

// One generated row. Both the JSON body and the HTML page are built from the same vector, so both
// sides render the same data.
struct Sale {
    QString day, category, name;
    int qty;
    double amount;
};

std::vector<Sale> sales()
{
    std::vector<Sale> rows;
    for (int i = 0; i < kRows; ++i) {
        // This is i/1000, so i=2999 falls on day index 2. Together with the category formula, rows
        // come out sorted by day and then by category, and htmlList relies on that order when it
        // compares neighbouring rows.
        const int day = i * kDays / kRows;
        // This is (i/200)%5, so i=2999 gives 14%5 = 4, and each day runs through categories 0..4
        // in order.
        const int category = (i * kDays * kCategoriesPerDay / kRows) % kCategoriesPerDay;
        rows.push_back({QStringLiteral("2023-12-%1").arg(day + 1, 2, 10, QLatin1Char('0')),
                        QString::fromUtf8("品类%1").arg(category), QString::fromUtf8("商品名称%1号").arg(i), 1 + i % 3,
                        1.5 + (i % 7)});
    }
    return rows;
}

// Builds the engine's JSON body. Names are inserted without escaping, and the amount uses
// QString's default number format, so 1.5 stays "1.5".
QByteArray bodyOf(const std::vector<Sale>& rows)
{
    QByteArray json = R"({"shop":"一号店","sales":[)";
    for (size_t i = 0; i < rows.size(); ++i)
        json += (i ? "," : "") + QStringLiteral(R"({"day":"%1","category":"%2","name":"%3","qty":%4,"amount":%5})")
                                     .arg(rows[i].day, rows[i].category, rows[i].name)
                                     .arg(rows[i].qty)
                                     .arg(rows[i].amount)
                                     .toUtf8();
    return json + "]}";
}

// Every cell is 5 high, matching the band height, and has word wrap off so a row never grows
// taller. Its name is made from a hash of the text and the x position.
report::ReportObject cell(const QString& text, double x, double width, report::HAlign align = report::HAlign::Left)
{
    report::ReportObject o;
    o.name = QStringLiteral("Memo%1").arg(qHash(text + QString::number(x)));
    o.text = text;
    o.x = x, o.width = width, o.height = 5;
    o.hAlign = align;
    o.wordWrap = false;
    return o;
}

report::Band band(report::BandKind kind, const QString& name, std::vector<report::ReportObject> objects)
{
    report::Band b;
    b.kind = kind;
    b.name = name;
    b.height = 5;
    b.objects = std::move(objects);
    return b;
}

QString writeListTemplate(const QString& folder)
{
    using namespace report;
    ReportTemplate t;  // A4 portrait, 10 mm margins
    Band day = band(BandKind::GroupHeader, "DayHeader", {cell(QString::fromUtf8("日期 [sales.day]"), 0, 100)});
    day.condition = QStringLiteral("sales.day");
    Band category = band(BandKind::GroupHeader, "CategoryHeader", {cell("[sales.category]", 5, 100)});
    category.condition = QStringLiteral("sales.category");
    // The footers and the summary name this band in Sum(..., MasterData1), so renaming it means
    // changing those expressions too.
    Band rows = band(BandKind::MasterData, "MasterData1",
                     {cell("[sales.name]", 10, 80), cell("[sales.qty]", 90, 30, HAlign::Right),
                      cell("[FormatFloat('#,##0.00', sales.amount * sales.qty)]", 120, 40, HAlign::Right)});
    rows.dataSet = QStringLiteral("sales");
    // Band order: title and page header first, group headers from outer to inner, the data, group
    // footers from inner to outer, then summary and page footer. htmlList writes its rows in the
    // same nesting.
    t.bands = {
        band(BandKind::ReportTitle, "Title", {cell(QString::fromUtf8("[_shop] 销售清单"), 0, 190, HAlign::Center)}),
        band(BandKind::PageHeader, "Header",
             {cell(QString::fromUtf8("商品"), 10, 80), cell(QString::fromUtf8("数量"), 90, 30, HAlign::Right),
              cell(QString::fromUtf8("金额"), 120, 40, HAlign::Right)}),
        day,
        category,
        rows,
        band(BandKind::GroupFooter, "CategoryFooter",
             {cell(QString::fromUtf8("小计 [FormatFloat('#,##0.00', Sum(sales.amount * sales.qty, MasterData1))]"), 90,
                   70, HAlign::Right)}),
        band(BandKind::GroupFooter, "DayFooter",
             {cell(QString::fromUtf8("日合计 [FormatFloat('#,##0.00', Sum(sales.amount * sales.qty, MasterData1))]"),
                   90, 70, HAlign::Right)}),
        band(BandKind::ReportSummary, "Summary",
             {cell(QString::fromUtf8("总计 [FormatFloat('#,##0.00', Sum(sales.amount * sales.qty, MasterData1))]"), 90,
                   70, HAlign::Right)}),
        band(BandKind::PageFooter, "Footer", {cell(QString::fromUtf8("第[Page]页"), 0, 190, HAlign::Center)})};
    const QString path = folder + QStringLiteral("/list.rmf");
    saveTemplateFile(t, path);
    return path;
}

// Fixed two decimals with no grouping separators.
QString money(double v) { return QString::number(v, 'f', 2); }

// Builds the same grouped list as one HTML table in a single pass. A header is written when a
// row's key differs from the previous row's, and a footer when the next row's key differs or the
// row is the last one.
QString htmlList(const std::vector<Sale>& rows)
{
    QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset='utf-8'><style>@page{size:A4;margin:10mm}"
        "body{font:9pt 'WenQuanYi Micro Hei';margin:0}table{width:160mm;border-collapse:collapse}"
        "td{padding:0;height:5mm}td.n{text-align:right}h1{font-size:9pt;text-align:center;margin:0}</style></"
        "head><body>"
        "<h1>一号店 销售清单</h1><table><thead><tr><th>商品</th><th>数量</th><th>金额</th></tr></thead><tbody>");
    // The category and day totals reset after their own footers. The grand total never resets.
    double dayTotal = 0, categoryTotal = 0, total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Sale& s = rows[i];
        if (i == 0 || rows[i - 1].day != s.day)
            html += QStringLiteral("<tr><td colspan=3>日期 %1</td></tr>").arg(s.day);
        // A change of day also opens a new category header, even when the category value happens
        // to repeat across the day boundary.
        if (i == 0 || rows[i - 1].day != s.day || rows[i - 1].category != s.category)
            html += QStringLiteral("<tr><td colspan=3>&nbsp;%1</td></tr>").arg(s.category);
        const double amount = s.amount * s.qty;
        html += QStringLiteral("<tr><td>%1</td><td class=n>%2</td><td class=n>%3</td></tr>")
                    .arg(s.name)
                    .arg(s.qty)
                    .arg(money(amount));
        dayTotal += amount, categoryTotal += amount, total += amount;
        const bool last = i + 1 == rows.size();
        // The category subtotal is tested before the day total, so at the end of a day the
        // subtotal comes first, in the same order as the template's footers.
        if (last || rows[i + 1].day != s.day || rows[i + 1].category != s.category) {
            html += QStringLiteral("<tr><td colspan=3 class=n>小计 %1</td></tr>").arg(money(categoryTotal));
            categoryTotal = 0;
        }
        if (last || rows[i + 1].day != s.day) {
            html += QStringLiteral("<tr><td colspan=3 class=n>日合计 %1</td></tr>").arg(money(dayTotal));
            dayTotal = 0;
        }
    }
    return html +
           QStringLiteral("</tbody></table><p style='text-align:right'>总计 %1</p></body></html>").arg(money(total));
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    bench::PdfRace race;
    // A4 with 10 mm margins, matching both the template and the page's @page rule.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);

    // Rows, body, HTML and template are all built once, before and outside any timing.
    const std::vector<Sale> rows = sales();
    const QByteArray body = bodyOf(rows);
    const QString html = htmlList(rows);
    const QString listTemplate = writeListTemplate(race.dir.path());
    std::vector<double> engine, web;
    // Each round runs the engine and WebEngine back to back, so a passing load on the machine
    // affects both sides. The median of three then damps outliers.
    for (int i = 0; i < 3; ++i) {
        engine.push_back(bench::engineSeconds(body, race.dir.path(), race.enginePdf, listTemplate));
        web.push_back(bench::webEngineSeconds(race.page, html, race.webPdf, a4));
    }
    const double e = bench::median(engine), w = bench::median(web);
    std::printf("10,000-row A4 list, grouped by day and category, to PDF (median of 3)\n");
    // The file sizes come from the last round's output.
    std::printf("  report engine      %8.1f ms  (%lld bytes)\n", e * 1000,
                static_cast<long long>(QFile(race.enginePdf).size()));
    std::printf("  WebEngine baseline %8.1f ms  (%lld bytes)\n", w * 1000,
                static_cast<long long>(QFile(race.webPdf).size()));
    // Above 1 means the engine finished before WebEngine.
    std::printf("  engine faster by   %8.1f x\n", w / e);
    return 0;
}
