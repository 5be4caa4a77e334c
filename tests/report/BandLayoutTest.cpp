// Band layouts checked on the built pages: where each text lands, page by page.

#include "BodyReport.h"
#include "report/ReportError.h"
#include "support/PdfTools.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds a one-line text object: wordWrap is off, so it keeps its height unless a case turns
// wrapping on. The name is "Memo_" plus the first 8 characters of the text. The default size is 40
// × 5 mm at the band's origin.
ReportObject memo(const QString& text, double x = 0, double y = 0, double width = 40, double height = 5)
{
    ReportObject o;
    o.name = QStringLiteral("Memo_") + text.left(8);
    o.text = text;
    o.x = x, o.y = y, o.width = width, o.height = height;
    o.wordWrap = false;
    return o;
}

// The data set is empty for bands that are not tied to a data list, such as headers and footers.
Band band(BandKind kind, const QString& name, double height, std::vector<ReportObject> objects,
          const QString& dataSet = {})
{
    Band b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    b.dataSet = dataSet;
    b.objects = std::move(objects);
    return b;
}

// Sets all four margins to the same value. The continuous pages here have height 0, and every text
// in those cases stays on page 1.
PageSetup page(double width, double height, double margin, bool continuous = false)
{
    PageSetup p;
    p.width = width, p.height = height;
    p.marginLeft = p.marginTop = p.marginRight = p.marginBottom = margin;
    p.continuous = continuous;
    return p;
}

// "page:x,y:text" for every text on the built pages, in the order printed.
QStringList textsOf(const PreparedReport& prepared)
{
    QStringList lines;
    for (size_t p = 0; p < prepared.pages.size(); ++p)
        for (const PreparedItem& item : prepared.pages[p].items)
            if (item.kind == PreparedItem::Text)
                lines << QStringLiteral("%1:%2,%3:%4")
                             .arg(p + 1)
                             .arg(item.rect.x(), 0, 'f', 0)
                             .arg(item.rect.y(), 0, 'f', 0)
                             .arg(item.text);
    return lines;
}

// Values are JSON strings: ("rows", 2) gives {"rows":[{"n":"1"},{"n":"2"}]}.
QByteArray numberedRows(const char* alias, int count)
{
    QByteArray rows;
    for (int i = 1; i <= count; ++i)
        rows += (i > 1 ? "," : "") + QByteArray(R"({"n":")") + QByteArray::number(i) + "\"}";
    return QByteArray("{\"") + alias + "\":[" + rows + "]}";
}

// Rows of 10 mm on a 100 × 60 mm page, 10 mm margins: 40 mm of body.
ReportTemplate titledList()
{
    ReportTemplate t;
    t.page = page(100, 60, 10);
    // On page one the title takes 10..20, the header 20..25 and the column header 25..30, leaving
    // two rows (30 and 40). On page two the headers take 10..20, so three rows fit (20, 30, 40).
    t.bands = {band(BandKind::PageHeader, "PageHeader1", 5, {memo("Head")}),
               band(BandKind::ReportTitle, "ReportTitle1", 10, {memo("Title")}),
               band(BandKind::ColumnHeader, "ColumnHeader1", 5, {memo("Cols")}),
               band(BandKind::MasterData, "MasterData1", 10, {memo("[rows.n]")}, "rows")};
    return t;
}

ReportTemplate groupedSales(bool nested)
{
    ReportTemplate t;
    t.page = page(100, 0, 0, true);
    Band day = band(BandKind::GroupHeader, "DayHeader", 5, {memo("[sales.day]")});
    // The condition is written without brackets here and with brackets on the kind group; both
    // forms produce groups.
    day.condition = "sales.day";
    Band kind = band(BandKind::GroupHeader, "KindHeader", 5, {memo("[sales.kind]")});
    kind.condition = "[sales.kind]";
    const Band rows = band(BandKind::MasterData, "MasterData1", 5, {memo("[sales.amount]")}, "sales");
    const Band kindFooter = band(BandKind::GroupFooter, "KindFooter", 5,
                                 {memo("kind [Sum(sales.amount, MasterData1)]")});
    const Band dayFooter = band(
        BandKind::GroupFooter, "DayFooter", 5,
        {memo("day [Sum(sales.amount, MasterData1)] of [Count(MasterData1)], max [Max(sales.amount, MasterData1)]")});
    // From kSales: d1 = 1+2+4 = 7 over 3 rows, max 4; d2 = 8. Total 15, average 15/4 = 3.75,
    // minimum 1. The memo is 80 wide so the longer text fits.
    const Band summary = band(BandKind::ReportSummary, "Summary", 5,
                              {memo("total [Sum(sales.amount, 'MasterData1')] avg [Avg(sales.amount, MasterData1)] min "
                                    "[Min(sales.amount, MasterData1)]",
                                    0, 0, 80)});
    if (nested)
        t.bands = {day, kind, rows, kindFooter, dayFooter, summary};
    else
        t.bands = {day, rows, dayFooter, summary};
    return t;
}

// Orders grouped by customer, each with its lines as a detail band.
ReportTemplate ordersByCustomer(const QString& headerText)
{
    ReportTemplate t;
    t.page = page(100, 0, 0, true);
    // Lines are joined to orders where lines.order equals orders.id. Customer c1 has orders 1 and
    // 2, which gives lines x, z and y: three lines, qty 1+4+2 = 7.
    Band customer = band(BandKind::GroupHeader, "CustomerHeader", 5, {memo(headerText, 0, 0, 90)});
    customer.condition = "orders.cust";
    Band lines = band(BandKind::DetailData, "DetailData1", 5, {memo("[lines.item]", 5)}, "lines");
    lines.keyField = "order", lines.masterKeyField = "id";
    t.bands = {customer, band(BandKind::MasterData, "MasterData1", 5, {memo("[orders.no]")}, "orders"), lines,
               band(BandKind::GroupFooter, "CustomerFooter", 5, {memo("end [orders.cust] [Count(DetailData1)]")})};
    return t;
}

// The printable width is 90 mm, split into three columns 30 mm apart (x = 5, 35, 65). The column
// footer sits at 50 − 5 − 5 = 40.
ReportTemplate pageInColumns(ColumnOrder order, int skipCells)
{
    ReportTemplate t;
    t.page = page(100, 50, 5);
    t.page.columns = {3, 0, 0, order};
    Band rows = band(BandKind::MasterData, "MasterData1", 10, {memo("[rows.n]", 0, 0, 20)}, "rows");
    rows.skipCells = skipCells;
    t.bands = {band(BandKind::PageHeader, "PageHeader1", 5, {memo("Head")}),
               band(BandKind::ColumnHeader, "ColumnHeader1", 5, {memo("Cols", 0, 0, 20)}), rows,
               band(BandKind::ColumnFooter, "ColumnFooter1", 5, {memo("CF", 0, 0, 20)}),
               band(BandKind::ReportSummary, "Summary", 5, {memo("end", 0, 0, 20)})};
    return t;
}

const QByteArray kSales = R"({"sales":[
    {"day":"d1","kind":"a","amount":"1"}, {"day":"d1","kind":"a","amount":"2"},
    {"day":"d1","kind":"b","amount":"4"}, {"day":"d2","kind":"a","amount":"8"}]})";

// Line z of order 1 comes after order 2's line, so detail rows must be picked by key, not by
// position: A shows x and z.
const QByteArray kOrders =
    R"({"orders":[{"id":"1","cust":"c1","no":"A"},{"id":"2","cust":"c1","no":"B"},{"id":"3","cust":"c2","no":"C"}],
    "lines":[{"order":"1","item":"x","qty":"1"},{"order":"2","item":"y","qty":"2"},{"order":"1","item":"z","qty":"4"},
             {"order":"3","item":"w","qty":"8"}]})";

struct LayoutCase {
    const char* name;
    // A function rather than a template, so every case builds a new template.
    std::function<ReportTemplate()> makeTemplate;
    QByteArray body;
    QStringList expected;
};

std::vector<LayoutCase> layoutCases()
{
    return {
        {"the title comes first on page one, then the page and column headers",
         titledList,
         numberedRows("rows", 5),
         {"1:10,10:Title", "1:10,20:Head", "1:10,25:Cols", "1:10,30:1", "1:10,40:2", "2:10,10:Head", "2:10,15:Cols",
          "2:10,20:3", "2:10,30:4", "2:10,40:5"}},
        {"a page header left off page one and a footer left off the last page",
         [] {
             ReportTemplate t = titledList();
             // The header is left off page one and index 2 (the column header) is erased.
             // "[Pages]" needs the total of 2 pages while page one is built. The footer y is 60 −
             // 10 − 5 = 45.
             t.bands[0].printOnFirstPage = false;
             t.bands.erase(t.bands.begin() + 2);
             Band footer = band(BandKind::PageFooter, "PageFooter1", 5, {memo("Foot [Page]/[Pages]")});
             footer.printOnLastPage = false;
             t.bands.push_back(footer);
             return t;
         },
         numberedRows("rows", 5),
         {"1:10,10:Title", "1:10,20:1", "1:10,30:2", "1:10,45:Foot 1/2", "2:10,10:Head", "2:10,15:3", "2:10,25:4",
          "2:10,35:5"}},
        {"page footer totals start again on each page",
         [] {
             ReportTemplate t;
             // The body ends at 40 − 5 − 5 = 30, where the footer starts. Two 10 mm rows fit
             // (5..25), so the sums per page are 1+2 = 3, 3+4 = 7 and then 5.
             t.page = page(100, 40, 5);
             t.bands = {band(BandKind::MasterData, "MasterData1", 10, {memo("[rows.n]")}, "rows"),
                        band(BandKind::PageFooter, "PageFooter1", 5, {memo("page [Sum(rows.n, MasterData1)]")})};
             return t;
         },
         numberedRows("rows", 5),
         {"1:5,5:1", "1:5,15:2", "1:5,30:page 3", "2:5,5:3", "2:5,15:4", "2:5,30:page 7", "3:5,5:5", "3:5,30:page 5"}},
        {"group headers and footers with subtotals over a changing key",
         [] { return groupedSales(false); },
         kSales,
         {"1:0,0:d1", "1:0,5:1", "1:0,10:2", "1:0,15:4", "1:0,20:day 7 of 3, max 4", "1:0,25:d2", "1:0,30:8",
          "1:0,35:day 8 of 1, max 8", "1:0,40:total 15 avg 3.75 min 1"}},
        {"nested groups close from the innermost out",
         [] { return groupedSales(true); },
         kSales,
         {"1:0,0:d1", "1:0,5:a", "1:0,10:1", "1:0,15:2", "1:0,20:kind 3", "1:0,25:b", "1:0,30:4", "1:0,35:kind 4",
          "1:0,40:day 7 of 3, max 4", "1:0,45:d2", "1:0,50:a", "1:0,55:8", "1:0,60:kind 8", "1:0,65:day 8 of 1, max 8",
          "1:0,70:total 15 avg 3.75 min 1"}},
        {"a detail band shows only the rows of its master row",
         [] {
             ReportTemplate t;
             t.page = page(100, 0, 0, true);
             Band lines = band(BandKind::DetailData, "DetailData1", 5, {memo("[lines.item]", 5)}, "lines");
             lines.keyField = "order", lines.masterKeyField = "id";
             t.bands = {band(BandKind::MasterData, "MasterData1", 5, {memo("[orders.no]")}, "orders"), lines,
                        band(BandKind::MasterFooter, "MasterFooter1", 5, {memo("lines [Count(DetailData1)]")})};
             return t;
         },
         R"({"orders":[{"id":"1","no":"A"},{"id":"2","no":"B"}],
             "lines":[{"order":"1","item":"x"},{"order":"2","item":"y"},{"order":"1","item":"z"}]})",
         {"1:0,0:A", "1:5,5:x", "1:5,10:z", "1:0,15:B", "1:5,20:y", "1:0,25:lines 3"}},
        {"labels 3-up on a roll start after the two used on the first row",
         [] {
             ReportTemplate t;
             // Three 40 mm cells across a 120 mm page, each 30 mm high, so each row of labels
             // fills a page. Skipping two cells puts label 1 at 80 + 2 = 82.
             t.page = page(120, 30, 0);
             Band labels = band(BandKind::MasterData, "MasterData1", 30, {memo("[labels.n]", 2, 2, 36)}, "labels");
             labels.columns.count = 3;
             labels.skipCells = 2;
             t.bands = {labels};
             return t;
         },
         numberedRows("labels", 5),
         {"1:82,2:1", "2:2,2:2", "2:42,2:3", "2:82,2:4", "3:2,2:5"}},
        {"A4 labels down then across, with a gap",
         [] {
             ReportTemplate t;
             // (90 − 10 gap) / 2 = 40 mm per column, so the second column starts at 5 + 40 + 10 =
             // 55. With 30 mm of body, three rows fit in a column: 6 labels on page one, then 7
             // and the summary.
             t.page = page(100, 40, 5);
             Band labels = band(BandKind::MasterData, "MasterData1", 10, {memo("[labels.n]", 0, 0, 20)}, "labels");
             labels.columns = {2, 10, 0, ColumnOrder::DownThenAcross};
             t.bands = {labels, band(BandKind::ReportSummary, "Summary", 5, {memo("end")})};
             return t;
         },
         numberedRows("labels", 7),
         {"1:5,5:1", "1:5,15:2", "1:5,25:3", "1:55,5:4", "1:55,15:5", "1:55,25:6", "2:5,5:7", "2:5,15:end"}},
        {"a page in two columns repeats the column header and footer in each",
         [] {
             ReportTemplate t;
             // Each column holds only one 10 mm row (15..25) above its footer at 30. The page
             // header prints once, in the first column.
             t.page = page(100, 40, 5);
             t.page.columns = {2, 10, 0, ColumnOrder::DownThenAcross};
             t.bands = {band(BandKind::PageHeader, "PageHeader1", 5, {memo("Head")}),
                        band(BandKind::ColumnHeader, "ColumnHeader1", 5, {memo("Cols")}),
                        band(BandKind::MasterData, "MasterData1", 10, {memo("[rows.n]")}, "rows"),
                        band(BandKind::ColumnFooter, "ColumnFooter1", 5, {memo("CF")})};
             return t;
         },
         numberedRows("rows", 4),
         {"1:5,5:Head", "1:5,10:Cols", "1:5,15:1", "1:5,30:CF", "1:55,10:Cols", "1:55,15:2", "1:55,30:CF", "2:5,5:Head",
          "2:5,10:Cols", "2:5,15:3", "2:5,30:CF", "2:55,10:Cols", "2:55,15:4", "2:55,30:CF"}},
        {"group headers show the totals of the rows their group is about to print",
         [] {
             // Header totals look ahead over the group's rows: d1 shows 7 of 3 before rows 1, 2
             // and 4 are printed.
             ReportTemplate t = groupedSales(true);
             t.bands[0].objects = {memo("[sales.day] [Sum(sales.amount, MasterData1)] of [Count(MasterData1)]")};
             t.bands[1].objects = {memo("[sales.kind] [Sum(sales.amount, MasterData1)]")};
             return t;
         },
         kSales,
         {"1:0,0:d1 7 of 3", "1:0,5:a 3", "1:0,10:1", "1:0,15:2", "1:0,20:kind 3", "1:0,25:b 4", "1:0,30:4",
          "1:0,35:kind 4", "1:0,40:day 7 of 3, max 4", "1:0,45:d2 8 of 1", "1:0,50:a 8", "1:0,55:8", "1:0,60:kind 8",
          "1:0,65:day 8 of 1, max 8", "1:0,70:total 15 avg 3.75 min 1"}},
        {"a group header counts the detail rows under its group's rows",
         [] {
             // The header count covers the detail rows under every order of the customer: c1 has 2
             // orders and 3 lines.
             return ordersByCustomer("[orders.cust]: [Count(MasterData1)] orders, [Count(DetailData1)] lines, "
                                     "[Sum(lines.qty, DetailData1)] pcs");
         },
         kOrders,
         {"1:0,0:c1: 2 orders, 3 lines, 7 pcs", "1:0,5:A", "1:5,10:x", "1:5,15:z", "1:0,20:B", "1:5,25:y",
          "1:0,30:end c1 3", "1:0,35:c2: 1 orders, 1 lines, 8 pcs", "1:0,40:C", "1:5,45:w", "1:0,50:end c2 1"}},
        {"a group kept together counts its detail bands: moved whole though its header, rows and footer fit",
         [] {
             // The second group (header, B, footer) would fit in the 15 mm left, but its three
             // lines make it 30 mm, so the whole group moves to page 2.
             ReportTemplate t = ordersByCustomer("[orders.cust]");
             t.page = page(100, 40, 0);  // the first group takes 25 mm; the second 15 without its lines, 30 with them
             t.bands[0].keepTogether = true;
             return t;
         },
         R"({"orders":[{"id":"1","cust":"c1","no":"A"},{"id":"2","cust":"c2","no":"B"}],
             "lines":[{"order":"1","item":"x"},{"order":"2","item":"y"},{"order":"1","item":"z"},
                      {"order":"2","item":"w"},{"order":"2","item":"v"}]})",
         {"1:0,0:c1", "1:0,5:A", "1:5,10:x", "1:5,15:z", "1:0,20:end c1 2", "2:0,0:c2", "2:0,5:B", "2:5,10:y",
          "2:5,15:w", "2:5,20:v", "2:0,25:end c2 3"}},
        {"a group kept together counts the headers and footers of the groups inside it",
         [] {
             ReportTemplate t = groupedSales(true);
             // Intro 10 + d1 45 = 55 > 50, so d1 starts page 2. Group d2 needs 25 mm but only 5
             // are left, so it and the summary go to page 3.
             t.page = page(100, 50, 0);  // under the first list, the day d1 takes 45 mm: 35 with its inner groups once
             t.bands[0].keepTogether = true;
             t.bands.insert(t.bands.begin(), band(BandKind::MasterData, "Intro", 10, {memo("[intro.t]")}, "intro"));
             return t;
         },
         QByteArray(R"({"intro":[{"t":"first"}],)") + kSales.mid(1),
         {"1:0,0:first", "2:0,0:d1", "2:0,5:a", "2:0,10:1", "2:0,15:2", "2:0,20:kind 3", "2:0,25:b", "2:0,30:4",
          "2:0,35:kind 4", "2:0,40:day 7 of 3, max 4", "3:0,0:d2", "3:0,5:a", "3:0,10:8", "3:0,15:kind 8",
          "3:0,20:day 8 of 1, max 8", "3:0,25:total 15 avg 3.75 min 1"}},
        {"page columns across then down: a line of bands fills the columns, after the labels already used",
         [] { return pageInColumns(ColumnOrder::AcrossThenDown, 1); },
         numberedRows("rows", 6),
         {"1:5,5:Head",   "1:5,10:Cols",  "1:35,10:Cols", "1:65,10:Cols", "1:35,15:1",  "1:65,15:2",  "1:5,25:3",
          "1:35,25:4",    "1:65,25:5",    "1:5,40:CF",    "1:35,40:CF",   "1:65,40:CF", "2:5,5:Head", "2:5,10:Cols",
          "2:35,10:Cols", "2:65,10:Cols", "2:5,15:6",     "2:35,15:end",  "2:5,40:CF",  "2:35,40:CF", "2:65,40:CF"}},
        {"page columns down then across skip the labels already used down the first column",
         [] { return pageInColumns(ColumnOrder::DownThenAcross, 3); },
         numberedRows("rows", 3),
         {"1:5,5:Head", "1:5,10:Cols", "1:5,40:CF", "1:35,10:Cols", "1:35,25:1", "1:35,40:CF", "1:65,10:Cols",
          "1:65,15:2", "1:65,25:3", "1:65,35:end", "1:65,40:CF"}},
        {"a page footer's child band is kept free at the bottom of every page and prints under the footer",
         [] {
             ReportTemplate t;
             // The bottom 10 mm (25..35) is reserved on every page for the footer and its child,
             // so four 5 mm rows fit per page (5..20).
             t.page = page(100, 40, 5);
             Band footer = band(BandKind::PageFooter, "PageFooter1", 5, {memo("Foot [Page]")});
             footer.child = "FootNote";
             t.bands = {band(BandKind::MasterData, "MasterData1", 5, {memo("[rows.n]")}, "rows"), footer,
                        band(BandKind::Child, "FootNote", 5, {memo("note [Page]")})};
             return t;
         },
         numberedRows("rows", 6),
         {"1:5,5:1", "1:5,10:2", "1:5,15:3", "1:5,20:4", "1:5,25:Foot 1", "1:5,30:note 1", "2:5,5:5", "2:5,10:6",
          "2:5,25:Foot 2", "2:5,30:note 2"}},
        {"a child band follows each row of its parent",
         [] {
             ReportTemplate t;
             t.page = page(100, 0, 0, true);
             Band rows = band(BandKind::MasterData, "MasterData1", 5, {memo("[rows.n]")}, "rows");
             rows.child = "Child1";
             // The 4 mm child ends at 9, so the next row starts at 9 and its child at 14.
             t.bands = {rows, band(BandKind::Child, "Child1", 4, {memo("under [rows.n]", 0, 0, 40, 4)})};
             return t;
         },
         numberedRows("rows", 2),
         {"1:0,0:1", "1:0,5:under 1", "1:0,9:2", "1:0,14:under 2"}},
    };
}

}  // namespace

TEST(BandLayouts, TextsLandWhereTheBandsPutThem)
{
    // Each case gets its own folder and BodyReport, so data and template do not carry over between
    // cases. The data is filled before the template is set and the report prepared.
    for (const LayoutCase& c : layoutCases()) {
        QTemporaryDir dir;
        test_report::BodyReport body(dir.path());
        body.fill(c.body);
        body.report().setReportTemplate(c.makeTemplate());
        body.report().prepareReport();
        EXPECT_EQ(textsOf(body.report().preparedReport()), c.expected) << c.name;
    }
}

TEST(BandLayouts, GroupSubtotalsReachThePdf)
{
    QTemporaryDir dir;
    test_report::BodyReport body(dir.path());
    body.fill(kSales);
    ReportTemplate t = groupedSales(false);
    // At 120 mm every band fits on one page, so the text order in the PDF follows band order.
    t.page = page(100, 120, 5);
    body.report().setReportTemplate(t);
    const QString pdf = dir.filePath(QStringLiteral("groups.pdf"));
    body.report().prepareReport();
    body.report().savePreparedReport(pdf);
    const QString text = test_support::pdfText(pdf);
    for (const char* expected : {"day 7 of 3, max 4", "day 8 of 1, max 8", "total 15 avg 3.75 min 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The first day's footer must come before the second group's header in the extracted text.
    EXPECT_LT(text.indexOf(QStringLiteral("day 7")), text.indexOf(QStringLiteral("d2")));
}

TEST(BandLayouts, AGroupKeptTogetherMovesToTheNextPageWhole)
{
    QTemporaryDir dir;
    test_report::BodyReport body(dir.path());
    body.fill(R"({"sales":[{"day":"d1","amount":"1"},{"day":"d1","amount":"2"},
                           {"day":"d2","amount":"3"},{"day":"d2","amount":"4"}]})");
    ReportTemplate t = groupedSales(false);
    // Each group is 20 mm (header, two rows, footer). After the first group, 15 mm remain, which
    // is too little for d2's 20 mm, so d2 starts page 2. Its footer lands at y 15: d2 = 3+4 = 7
    // over 2 rows, max 4.
    t.page = page(100, 35, 0);  // 35 mm: the first group (20 mm) and one more band
    t.bands[0].keepTogether = true;
    body.report().setReportTemplate(t);
    body.report().prepareReport();
    const QStringList texts = textsOf(body.report().preparedReport());
    EXPECT_TRUE(texts.contains(QStringLiteral("2:0,0:d2"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("2:0,15:day 7 of 2, max 4"))) << texts.join(' ').toStdString();

    // A new page per group instead: the second group starts page 2 even where it fits.
    t.page.height = 200;
    t.bands[0].keepTogether = false;
    t.bands[0].startNewPage = true;
    body.report().setReportTemplate(t);
    body.report().prepareReport();
    const QStringList onePerPage = textsOf(body.report().preparedReport());
    EXPECT_EQ(body.report().preparedReport().pages.size(), 2u) << onePerPage.join(' ').toStdString();
    EXPECT_TRUE(onePerPage.contains(QStringLiteral("2:0,0:d2"))) << onePerPage.join(' ').toStdString();
}

TEST(BandLayouts, AStretchedMemoPushesTheObjectsBelowIt)
{
    QTemporaryDir dir;
    test_report::BodyReport body(dir.path());
    body.fill(R"({"rows":[{"text":"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"}]})");
    ReportTemplate t;
    t.page = page(100, 0, 0, true);
    ReportObject grows = memo("[rows.text]", 0, 0, 20, 5);
    grows.wordWrap = true;
    grows.stretch = true;
    Band rows = band(BandKind::MasterData, "MasterData1", 10,
                     {grows, memo("below", 0, 6, 20, 4), memo("beside", 30, 6, 20, 4)}, "rows");
    t.bands = {rows, band(BandKind::ReportSummary, "Summary", 5, {memo("after")})};
    body.report().setReportTemplate(t);
    body.report().prepareReport();
    const PreparedPage& p = body.report().preparedReport().pages.at(0);
    ASSERT_EQ(p.items.size(), 4u);
    // Items are in band order: the memo, below, beside, then the summary's "after".
    const double growth = p.items[0].rect.height() - 5;
    ASSERT_GT(growth, 5) << "the text wraps over several lines";
    EXPECT_NEAR(p.items[1].rect.y(), 6 + growth, 0.01) << "under the memo: moved down with it";
    EXPECT_NEAR(p.items[2].rect.y(), 6, 0.01) << "beside the memo: stays";
    EXPECT_NEAR(p.items[3].rect.y(), 10 + growth, 0.01) << "the band grew by as much";
}
