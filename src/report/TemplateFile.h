#pragma once
// The ".rmf" template file: a versioned JSON document, readable and diffable.
//
//   { "format": "tillhost-report", "version": 1,
//     "page": { "width": 58, "height": 0, "margins": [2, 2, 2, 2],
//               "orientation": "portrait", "continuous": true },
//     "bands": [ { "kind": "masterData", "name": "MasterData1", "height": 5,
//                  "dataSet": "goods", "stretch": true,
//                  "objects": [ { "type": "memo", "name": "Memo1", "x": 0, "y": 0,
//                                 "width": 30, "height": 5, "text": "[goods.name]",
//                                 "font": { "family": "WenQuanYi Micro Hei", "size": 9, "bold": false },
//                                 "align": "left", "valign": "top", "wordWrap": true,
//                                 "stretch": true, "frame": { "sides": "ltrb", "width": 0.2 } } ] } ] }
//
// Band kinds: reportTitle, pageHeader, masterData, detailData, masterFooter,
// pageFooter, reportSummary, columnHeader, columnFooter, groupHeader,
// groupFooter, child. Object types: memo, line, rectangle, picture, barcode.
// Members added since the first files (group conditions, columns, memo
// colours and formats, bar code layouts...) are left out while they hold
// their defaults, and a file without them loads as it printed before: the
// version changes only for a change older engines would misread, and a file
// carries the lowest version that holds it: version 2 is written only for a
// page whose columns fill across then down, which version 1 engines printed
// down then across whatever the page said.
// Bands and objects may carry "visibleIf": an expression (no brackets) that
// leaves them out when false. Unknown members are ignored so newer files still open.

#include "report/ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace report {

// The newest version read.
constexpr int kTemplateVersion = 2;

// Throws ReportError when the text is not a template of a known version.
ReportTemplate parseTemplate(const QByteArray& utf8Json);
QByteArray serializeTemplate(const ReportTemplate& report);

ReportTemplate loadTemplateFile(const QString& path);
void saveTemplateFile(const ReportTemplate& report, const QString& path);

}  // namespace report
