/*
 * Builds QFonts from report font styles, and measures and draws text against a shared 1200 dpi
 * image so that millimetre sizes come out alike on any output. makeFont puts the style's family
 * first, when installed, then the CJK fallbacks. textWidthMm and textHeightMm measure with that
 * font on the measuring image, while drawSpacedText paints with the painter's own font and device.
 * When line spacing is not 1, measuring and drawing both break lines through breakLines, so the
 * measured height matches the lines painted.
 */
#include "report/ReportFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace report {

namespace {

// Text is measured at a fine resolution so the layout is the same on
// receipt printers, PDFs and screens.
constexpr double kMeasureDpi = 1200;

const QStringList& cjkFamilies()
{
    // This runs once; only installed families are kept, in the listed order, as fallbacks behind
    // the style's own family.
    static const QStringList families = [] {
        QStringList found;
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Serif CJK SC", "WenQuanYi Zen Hei"})
            if (installed.contains(QLatin1String(name)))
                found << QLatin1String(name);
        return found;
    }();
    return families;
}

// The database builds its list anew on each call, and every text of a report
// asks for its font twice, to lay it out and to paint it; fonts come and go
// only with the machine's own, never while the host runs.
bool isInstalled(const QString& family)
{
    static const QSet<QString> installed = [] {
        const QStringList families = QFontDatabase::families();
        return QSet<QString>(families.begin(), families.end());
    }();
    return installed.contains(family);
}

QImage& measureDevice()
{
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // 1200 dpi is 1200 / 0.0254, about 47244 dots per metre, which is how QImage stores its
        // resolution.
        const int dpm = int(kMeasureDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

}  // namespace

QFont makeFont(const FontStyle& style)
{
    QFont font;
    QStringList families;
    // A family that is not installed is dropped, so lookup goes straight to the fallbacks; with no
    // families at all the default font family stays.
    if (!style.family.isEmpty() && isInstalled(style.family))
        families << style.family;
    families << cjkFamilies();
    if (!families.isEmpty())
        font.setFamilies(families);
    // A size of zero or below falls back to 9 pt.
    font.setPointSizeF(style.sizePt > 0 ? style.sizePt : 9);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // With no hinting, glyph advances are not snapped to device pixels, so measured widths do not
    // depend on the output.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int textFlags(HAlign h, VAlign v, bool wordWrap)
{
    int flags = h == HAlign::Center ? Qt::AlignHCenter : (h == HAlign::Right ? Qt::AlignRight : Qt::AlignLeft);
    flags |= v == VAlign::Center ? Qt::AlignVCenter : (v == VAlign::Bottom ? Qt::AlignBottom : Qt::AlignTop);
    if (wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

namespace {

// The lines of a text as QTextLayout breaks them, each paragraph its own layout.
struct SpacedLines {
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    double lineHeight = 0;  // device units, spacing applied
    int lines = 0;
};

SpacedLines breakLines(const QFont& font, QPaintDevice* device, const QString& text, double width, bool wordWrap,
                       double lineSpacing)
{
    SpacedLines result;
    const QFontMetricsF metrics(font, device);
    // For example, a 40 px line with spacing 1.5 moves down 60 px per line.
    result.lineHeight = metrics.height() * lineSpacing;
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    for (const QString& paragraph : text.split('\n')) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font, device);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // Without wrapping the width is effectively unlimited, so each paragraph stays on one
            // line.
            line.setLineWidth(wordWrap ? width : 1e7);
            ++result.lines;
        }
        layout->endLayout();
        result.paragraphs.push_back(std::move(layout));
    }
    return result;
}

}  // namespace

double textWidthMm(const FontStyle& style, const QString& text)
{
    const double pxPerMm = kMeasureDpi / 25.4;
    const QFontMetricsF metrics(makeFont(style), &measureDevice());
    double widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest / pxPerMm;
}

void drawSpacedText(QPainter& painter, const QRectF& box, int flags, const QString& text, double lineSpacing)
{
    const SpacedLines lines = breakLines(painter.font(), painter.device(), text, box.width(), flags & Qt::TextWordWrap,
                                         lineSpacing);
    // When the lines are taller than the box, centre or bottom alignment moves the first line
    // above the box top.
    const double total = lines.lineHeight * lines.lines;
    double y = box.top();
    if (flags & Qt::AlignVCenter)
        y += (box.height() - total) / 2;
    else if (flags & Qt::AlignBottom)
        y += box.height() - total;
    for (const auto& paragraph : lines.paragraphs)
        for (int i = 0; i < paragraph->lineCount(); ++i) {
            const QTextLine line = paragraph->lineAt(i);
            double x = box.left();
            if (flags & Qt::AlignHCenter)
                x += (box.width() - line.naturalTextWidth()) / 2;
            else if (flags & Qt::AlignRight)
                x += box.width() - line.naturalTextWidth();
            // QTextLine::draw adds the line's own position to the point, so subtracting it places
            // the line exactly at x, y.
            line.draw(&painter, QPointF(x - line.x(), y - line.y()));
            y += lines.lineHeight;
        }
}

double textHeightMm(const FontStyle& style, double widthMm, const QString& text, bool wordWrap, double lineSpacing)
{
    // Only non-default spacing needs breaking line by line. For example, three lines of 60 px give
    // 180 / 47.24, about 3.81 mm.
    if (lineSpacing != 1 && !text.isEmpty()) {
        const double pxPerMm = kMeasureDpi / 25.4;
        const SpacedLines lines = breakLines(makeFont(style), &measureDevice(), text, widthMm * pxPerMm, wordWrap,
                                             lineSpacing);
        return lines.lineHeight * lines.lines / pxPerMm;
    }
    const double pxPerMm = kMeasureDpi / 25.4;
    const QFontMetricsF metrics(makeFont(style), &measureDevice());
    if (text.isEmpty())
        return metrics.height() / pxPerMm;
    const QRectF box(0, 0, widthMm * pxPerMm, 1e7);
    // At spacing 1, Qt's own bounding rectangle gives the height, in a box tall enough never to
    // clip.
    const QRectF used = metrics.boundingRect(box, textFlags(HAlign::Left, VAlign::Top, wordWrap), text);
    return used.height() / pxPerMm;
}

}  // namespace report
