// Report page building and rendering to PDF, against Qt WebEngine printing the
// same receipt as an HTML table (printToPdf). Prints both times and their
// ratio for a 1,000-row receipt, and pages per second for 100 single-page
// receipts made one after the other. Each figure is the median of the
// ratios of runs made one right after the other, so a swing of the machine's
// load weighs on both sides of each ratio alike.

#include "BenchSupport.h"
#include "ReceiptReport.h"
#include "WebEnginePdf.h"
#include "common/Codec.h"
#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::bodyJson;
using bench::engineSeconds;
using bench::goods;
using bench::Item;

// Builds the HTML version of the same receipt for the WebEngine baseline: a header, one table row
// per item and a total. Each row's amount is qty*price with two decimals, so goods(5) gives
// amounts 1.50, 5.00, 10.50, 4.50 and 11.00.
QString htmlReceipt(const std::vector<Item>& items)
{
    double total = 0;
    QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset='utf-8'><style>@page{size:58mm 2000mm;margin:3mm 2mm}"
        "body{font:8pt 'WenQuanYi Micro Hei';width:54mm;margin:0}table{width:100%;border-collapse:collapse}"
        "td.n{text-align:right}h1{font-size:11pt;text-align:center;margin:0}</style></head><body>"
        "<h1>一号店</h1><div>单号：NO20231201-0001</div><div>时间：2023-12-01 14:00</div><hr>"
        "<table><tr><th>商品</th><th>数量</th><th>金额</th></tr>");
    for (const Item& it : items) {
        html += QStringLiteral("<tr><td>%1</td><td class=n>%2</td><td class=n>%3</td></tr>")
                    .arg(it.name)
                    .arg(it.qty)
                    .arg(it.qty * it.price, 0, 'f', 2);
        // The total adds the unrounded amounts and is printed with arg's default double format, as
        // bodyJson does, so goods(5) shows 32.5 rather than 32.50.
        total += it.qty * it.price;
    }
    html += QStringLiteral("</table><hr><div style='text-align:right'>合计：%1</div></body></html>").arg(total);
    return html;
}

// QMarginsF takes left, top, right, bottom, so 2, 3, 2, 3 mm matches the CSS "@page margin:3mm
// 2mm". The 58 x 2000 mm size matches the @page size as well.
double webEngineSeconds(QWebEnginePage& page, const QString& html, const QString& pdf)
{
    const QPageLayout layout(QPageSize(QSizeF(58, 2000), QPageSize::Millimeter), QPageLayout::Portrait,
                             QMarginsF(2, 3, 2, 3), QPageLayout::Millimeter);
    return bench::webEngineSeconds(page, html, pdf, layout);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::switchSandboxOffForRoot();
    QApplication app(argc, argv);
    // The references point into the race's members, so both renderers write into its temporary
    // folder and every WebEngine run reuses one page.
    bench::PdfRace race;
    const QTemporaryDir& dir = race.dir;
    const QString& pdf = race.enginePdf;
    const QString& webPdf = race.webPdf;
    QWebEnginePage& page = race.page;

    const std::vector<Item> big = goods(1000);
    const QByteArray bigBody = bodyJson(big);
    const QString bigHtml = htmlReceipt(big);
    // Both warm-up results are thrown away, so first-run costs stay out of every median.
    engineSeconds(bigBody, dir.path(), pdf);  // warm-up: fonts, plugins
    webEngineSeconds(page, bigHtml, webPdf);
    std::vector<double> engine, web, timesFaster;
    // Each round times the two renderers back to back and stores web/engine, so a value above 1
    // means the engine was faster. For example, 300 ms against 100 ms stores 3.
    for (int i = 0; i < 5; ++i) {
        engine.push_back(engineSeconds(bigBody, dir.path(), pdf));
        web.push_back(webEngineSeconds(page, bigHtml, webPdf));
        timesFaster.push_back(web.back() / engine.back());
    }
    const double e = bench::median(engine), w = bench::median(web);
    std::printf("1,000-row receipt to PDF (median of 5)\n");
    std::printf("  report engine      %8.1f ms  (%lld bytes)\n", e * 1000, static_cast<long long>(QFile(pdf).size()));
    std::printf("  WebEngine baseline %8.1f ms  (%lld bytes)\n", w * 1000,
                static_cast<long long>(QFile(webPdf).size()));
    // This is a ratio of the two medians, which can differ from the median of the per-round ratios
    // that is printed next and reported.
    std::printf("  ratio engine/baseline %.3f\n", e / w);
    std::printf("  times faster (median of the runs' ratios) %.2f\n", bench::median(timesFaster));
    bench::reportRatio("long_receipt_pdf", bench::median(timesFaster));

    const QByteArray smallBody = bodyJson(goods(5));
    const QString smallHtml = htmlReceipt(goods(5));
    double engineTotal = 0, webTotal = 0;
    std::vector<double> receiptsFaster;
    // Each iteration pairs one engine receipt with one WebEngine receipt, so their ratio shares
    // the machine's load at that moment.
    for (int i = 0; i < 100; ++i) {
        const double one = engineSeconds(smallBody, dir.path(), pdf);
        const double webOne = webEngineSeconds(page, smallHtml, webPdf);
        engineTotal += one;
        webTotal += webOne;
        receiptsFaster.push_back(webOne / one);
    }
    std::printf("100 single-page receipts to PDF\n");
    // With 100 receipts, 100/total is receipts per second and total*10 is milliseconds per
    // receipt. For example, 2.0 s gives 50 pages/s and 20 ms.
    std::printf("  report engine      %8.1f pages/s  (%.1f ms per receipt)\n", 100 / engineTotal, engineTotal * 10);
    std::printf("  WebEngine baseline %8.1f pages/s  (%.1f ms per receipt)\n", 100 / webTotal, webTotal * 10);
    // Both sides made the same 100 receipts, so webTotal/engineTotal equals the engine's pages per
    // second divided by the baseline's.
    std::printf("  ratio engine/baseline pages per second %.2f\n", webTotal / engineTotal);
    std::printf("  times faster (median of the receipts' ratios) %.2f\n", bench::median(receiptsFaster));
    bench::reportRatio("receipts_per_second", bench::median(receiptsFaster));
    return 0;
}
