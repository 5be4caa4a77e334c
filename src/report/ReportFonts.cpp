#include "report/ReportFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>

namespace report {

namespace {

// Text is measured at a fine resolution so the layout is the same on
// receipt printers, PDFs and screens.
constexpr double kMeasureDpi = 1200;

const QStringList& cjkFamilies()
{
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

QImage& measureDevice()
{
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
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
    if (!style.family.isEmpty() && QFontDatabase::families().contains(style.family))
        families << style.family;
    families << cjkFamilies();
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPointSizeF(style.sizePt > 0 ? style.sizePt : 9);
    font.setBold(style.bold);
    font.setItalic(style.italic);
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

double textHeightMm(const FontStyle& style, double widthMm, const QString& text, bool wordWrap)
{
    const double pxPerMm = kMeasureDpi / 25.4;
    const QFontMetricsF metrics(makeFont(style), &measureDevice());
    if (text.isEmpty())
        return metrics.height() / pxPerMm;
    const QRectF box(0, 0, widthMm * pxPerMm, 1e7);
    const QRectF used = metrics.boundingRect(box, textFlags(HAlign::Left, VAlign::Top, wordWrap), text);
    return used.height() / pxPerMm;
}

}  // namespace report
