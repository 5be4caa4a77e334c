#pragma once
// Fonts for report text. Templates may name a font without Chinese glyphs (or
// one this machine lacks); a CJK family is always listed after it so Chinese
// text renders and embeds in PDFs.

#include "report/ReportTemplate.h"

#include <QFont>

namespace report {

QFont makeFont(const FontStyle& style);

// Height in mm that the text needs in a box of the given width.
double textHeightMm(const FontStyle& style, double widthMm, const QString& text, bool wordWrap);

int textFlags(HAlign h, VAlign v, bool wordWrap);

}  // namespace report
