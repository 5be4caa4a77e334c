/*
 * Writes a built report as one HTML document. Each page is a relatively placed box sized in
 * millimetres, and each item is an absolutely placed div or img with millimetre left, top, width
 * and height. The whole document is assembled in a QString through a QTextStream, then written as
 * UTF-8 in one call to writeWhole. Item text is escaped, font names are filtered, and every other
 * style value is built from numbers or colour names.
 */
#include "report/HtmlExport.h"

#include "report/ExportOutput.h"

#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

namespace report {

namespace {

// Escaping comes first, so the "<br>" tags that replace line breaks are not escaped themselves.
QString htmlEscape(const QString& text) { return text.toHtmlEscaped().replace('\n', QLatin1String("<br>")); }

// Every length is printed with two decimals, for example 3.5 becomes "3.50mm".
QString mm(double v) { return QString::number(v, 'f', 2) + QLatin1String("mm"); }

// Colours, sides, clipping, spacing and turning of a text, as CSS.
QString textLook(const PreparedItem& item)
{
    QString style;
    // Black text adds no colour rule.
    if (item.textColor.isValid() && item.textColor != QColor(Qt::black))
        style += QStringLiteral("color:%1;").arg(item.textColor.name());
    if (item.backColor.isValid())
        style += QStringLiteral("background:%1;").arg(item.backColor.name());
    if (item.clip)
        style += QLatin1String("overflow:hidden;");
    // The template's line spacing is scaled by 1.2, so a spacing of 2 becomes "line-height:2.4".
    if (item.lineSpacing != 1)
        style += QStringLiteral("line-height:%1;").arg(item.lineSpacing * 1.2);
    // The angle is negated because CSS rotate() turns clockwise for positive angles.
    if (item.rotation)
        style += QStringLiteral("transform:rotate(-%1deg);").arg(item.rotation);
    const char* const lineStyles[] = {"solid", "dashed", "dotted", "dashed", "double"};
    const char* const sides[] = {"left", "top", "right", "bottom"};
    // sides[i] names FrameSide(i), and lineStyles is indexed by the side's style value. Only sides
    // the frame has are drawn, each with its own width and style but the frame's single colour.
    for (int side = 0; side < 4; ++side) {
        const FrameSide s = FrameSide(side);
        if (item.frame.has(s))
            style += QStringLiteral("border-%1:%2 %3 %4;")
                         .arg(QLatin1String(sides[side]), mm(item.frame.widthOf(s)),
                              QLatin1String(lineStyles[int(item.frame.styleOf(s))]), item.frame.color.name());
    }
    return style;
}

// A font name from the template goes inside a quoted CSS string inside a
// quoted attribute: keep only what a font name needs, so it can end neither.
QString cssFontFamily(const QString& family)
{
    // The filter drops quotes, semicolons and '%'. For example, "Arial'; x" becomes "Arial x".
    QString clean;
    for (const QChar c : family)
        if (c.isLetterOrNumber() || c == ' ' || c == '-' || c == '_' || c == '.' || c.unicode() > 127)
            clean += c;
    return clean;
}

}  // namespace

void exportHtml(const PreparedReport& report, const QString& path)
{
    QString html;
    QTextStream out(&html);
    // The page title is the output file's base name, escaped.
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << htmlEscape(QFileInfo(path).baseName())
        << "</title>\n<style>body{background:#888;margin:0;padding:8px}.page{position:relative;background:#fff;"
           "margin:0 auto 8px;overflow:hidden}.page div,.page img{position:absolute;box-sizing:border-box}</style>"
           "</head><body>\n";
    for (const PreparedPage& page : report.pages) {
        out << "<div class=\"page\" style=\"width:" << mm(page.width) << ";height:" << mm(page.height) << "\">\n";
        for (const PreparedItem& item : page.items) {
            const QRectF& r = item.rect;
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
            switch (item.kind) {
            case PreparedItem::Text: {
                const char* align[] = {"left", "center", "right"};
                // The filtered family contains no '%', so the chained arg() calls that follow
                // cannot substitute into it.
                QString style = box + QStringLiteral("font-family:'%1',sans-serif;font-size:%2pt;text-align:%3;")
                                          .arg(cssFontFamily(item.font.family))
                                          .arg(item.font.sizePt)
                                          .arg(QLatin1String(align[int(item.hAlign)]));
                if (item.font.bold)
                    style += QLatin1String("font-weight:bold;");
                if (item.font.italic)
                    style += QLatin1String("font-style:italic;");
                if (item.font.underline)
                    style += QLatin1String("text-decoration:underline;");
                if (!item.wordWrap)
                    style += QLatin1String("white-space:nowrap;");
                style += textLook(item);
                out << "<div style=\"" << style << "\">" << htmlEscape(item.text) << "</div>\n";
                break;
            }
            case PreparedItem::Line: {
                // A line is drawn as a filled box over its endpoints, with each side at least the
                // line width. A horizontal line of zero height therefore gets the line width as
                // its height.
                const QRectF l = QRectF(item.line.p1(), item.line.p2()).normalized();
                out << "<div style=\"left:" << mm(l.left()) << ";top:" << mm(l.top())
                    << ";width:" << mm(std::max(l.width(), item.lineWidthMm))
                    << ";height:" << mm(std::max(l.height(), item.lineWidthMm)) << ";background:#000\"></div>\n";
                break;
            }
            case PreparedItem::Rect:
                // Rectangles always get a black border, plus a background only when a fill is set.
                out << "<div style=\"" << box << "border:" << mm(item.lineWidthMm) << " solid #000;"
                    << (item.fill.isValid() ? "background:" + item.fill.name() : QString()) << "\"></div>\n";
                break;
            case PreparedItem::Image: {
                // Images are embedded as base64 PNG data URIs, with pixelated scaling.
                out << "<img style=\"" << box << "image-rendering:pixelated\" src=\"data:image/png;base64,"
                    << QString::fromLatin1(pngBytes(item.image).toBase64()) << "\">\n";
                break;
            }
            case PreparedItem::Bars:
                // Each bar of a barcode becomes its own black div, all written on one line.
                for (const QRectF& bar : item.bars)
                    out << "<div style=\"left:" << mm(bar.left()) << ";top:" << mm(bar.top())
                        << ";width:" << mm(bar.width()) << ";height:" << mm(bar.height())
                        << ";background:#000\"></div>";
                out << "\n";
                break;
            }
        }
        out << "</div>\n";
    }
    out << "</body></html>\n";
    // QTextStream buffers its output, so it must be flushed before the string is read.
    out.flush();
    writeWhole(path, html.toUtf8());
}

}  // namespace report
