#pragma once
// Fonts for report text. Templates may name a font without Chinese glyphs (or
// one this machine lacks); a CJK family is always listed after it so Chinese
// text renders and embeds in PDFs.

#include "report/ReportTemplate.h"

#include <QFont>

class QPainter;

namespace report {

QFont makeFont(const FontStyle& style);

// Height in mm that the text needs in a box of the given width, lines
// `lineSpacing` times the font's line height apart.
double textHeightMm(const FontStyle& style, double widthMm, const QString& text, bool wordWrap, double lineSpacing = 1);
// Width in mm of the text's longest line.
double textWidthMm(const FontStyle& style, const QString& text);
// Draws text in `box` (device units) with lines `lineSpacing` apart.
void drawSpacedText(QPainter& painter, const QRectF& box, int flags, const QString& text, double lineSpacing);

int textFlags(HAlign h, VAlign v, bool wordWrap);

}  // namespace report
