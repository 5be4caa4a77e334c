#include "report/TableExport.h"

#include "report/ExportOutput.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>
#include <cmath>
#include <vector>
#include <xlsxwriter.h>

namespace report {

namespace {

// Rows of text per page: items grouped by their top edge (0.5 mm apart or less).
std::vector<std::vector<QStringList>> textRows(const PreparedReport& report)
{
    std::vector<std::vector<QStringList>> pages;
    for (const PreparedPage& page : report.pages) {
        QMap<long, QMap<double, QString>> rows;
        for (const PreparedItem& item : page.items)
            if (item.kind == PreparedItem::Text && !item.text.isEmpty()) {
                const long key = std::lround(item.rect.top() * 2);
                QString& cell = rows[key][item.rect.left()];
                cell += item.text;
            }
        std::vector<QStringList> out;
        for (const auto& row : rows)
            out.push_back(row.values());
        pages.push_back(out);
    }
    return pages;
}

// A spreadsheet program takes a cell starting with one of these for a formula
// (a leading tab or carriage return hides the sign from the eye), so report
// data such as a customer's name could run there; a leading apostrophe keeps
// it text. A number with its sign stays a number.
QString inertCellText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d[\d,]*(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    if (text.isEmpty() || !QStringLiteral("=+-@\t\r").contains(text.front()) || number.match(text).hasMatch())
        return text;
    return QLatin1Char('\'') + text;
}

QString csvField(QString text)
{
    if (text.contains(',') || text.contains('"') || text.contains('\n') || text.contains('\r'))
        return '"' + text.replace('"', QLatin1String("\"\"")) + '"';
    return text;
}

}  // namespace

void exportCsv(const PreparedReport& report, const QString& path)
{
    QString csv;
    for (const auto& page : textRows(report))
        for (const QStringList& row : page) {
            QStringList fields;
            for (const QString& cell : row)
                fields << csvField(inertCellText(cell));
            csv += fields.join(',') + QLatin1String("\r\n");
        }
    // A byte-order mark lets spreadsheet programs read the UTF-8 text.
    writeWhole(path, QByteArray("\xEF\xBB\xBF") + csv.toUtf8());
}

// The workbook library writes only by file name, so the workbook is made in a
// temporary file and then written whole under the name asked for.
void exportXlsx(const PreparedReport& report, const QString& path)
{
    QTemporaryFile made(QDir::temp().filePath(QStringLiteral("tillhost-XXXXXX.xlsx")));
    if (!made.open())
        cannotWrite(path);
    made.close();
    const QByteArray file = made.fileName().toLocal8Bit();
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook)
        cannotWrite(path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    int rowIndex = 0;
    for (const auto& page : textRows(report))
        for (const QStringList& row : page) {
            for (int c = 0; c < row.size(); ++c)
                worksheet_write_string(sheet, rowIndex, lxw_col_t(c), inertCellText(row[c]).toUtf8().constData(),
                                       nullptr);
            ++rowIndex;
        }
    if (workbook_close(workbook) != LXW_NO_ERROR || !made.open())
        cannotWrite(path);
    writeWhole(path, made.readAll());
}

}  // namespace report
