#pragma once
// The sample 58 mm receipt for the report benchmarks: its data with any
// number of goods rows, and the engine alone turning them into a PDF.

#include "common/Codec.h"
#include "report/ReportVariables.h"
#include "reporthost/ReportHost.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <vector>

namespace bench {

struct Item {
    QString name;
    int qty;
    double price;
};

inline std::vector<Item> goods(int rows)
{
    std::vector<Item> items;
    for (int i = 0; i < rows; ++i)
        items.push_back({QString::fromUtf8("商品名称%1号").arg(i), 1 + i % 3, 1.5 + (i % 7)});
    return items;
}

// The print body (UTF-8 JSON) that receipt58.rmf reads.
inline QByteArray bodyJson(const std::vector<Item>& items)
{
    double total = 0;
    QByteArray rows;
    for (const Item& it : items) {
        rows +=
            (rows.isEmpty() ? "" : ",") +
            QStringLiteral("{\"name\":\"%1\",\"qty\":%2,\"price\":%3}").arg(it.name).arg(it.qty).arg(it.price).toUtf8();
        total += it.qty * it.price;
    }
    return QStringLiteral("{\"shop\":\"一号店\",\"order_no\":\"NO20231201-0001\",\"time\":\"2023-12-01 "
                          "14:00\",\"total\":%1,\"goods\":[")
               .arg(total)
               .toUtf8() +
           rows + "]}";
}

inline QString receiptTemplatePath() { return QStringLiteral(TILL_SOURCE_DIR "/examples/templates/receipt58.rmf"); }

// Seconds for the body to become a PDF of the template (the receipt unless
// told) through the report host, as a print
// command's "保存" does it: data set, template, pages, file.
inline double engineSeconds(const QByteArray& utf8Body, const QString& programFolder, const QString& pdf,
                            const QString& templatePath = receiptTemplatePath())
{
    QElapsedTimer timer;
    timer.start();
    report::ReportVariables::global().clear();
    ReportHost reportHost(programFolder.toStdString());
    reportHost.printJobId = "bench";
    reportHost.createUserData(1, {"", codec::utf8ToAnsi(utf8Body.toStdString()), "JSON"});
    reportHost.loadTemplate(codec::utf16ToAnsi(templatePath));
    reportHost.prepareReport();
    reportHost.savePreparedReport(codec::utf16ToAnsi(pdf));
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace bench
