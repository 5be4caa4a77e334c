#include "report/BarcodeBuilder.h"

#include "report/ReportFonts.h"

#include "report/ReportError.h"

#include <QStringList>
#include <algorithm>
#include <memory>
#include <zint.h>

namespace report {

namespace {

struct Symbology {
    const char* name;
    int zint;
    bool twoDimensional;
};

constexpr Symbology kSymbologies[] = {
    {"code128", BARCODE_CODE128, false},
    {"ean13", BARCODE_EANX, false},
    {"ean8", BARCODE_EANX, false},
    {"upca", BARCODE_UPCA, false},
    {"upce", BARCODE_UPCE, false},
    {"code39", BARCODE_CODE39, false},
    {"code93", BARCODE_CODE93, false},
    {"itf14", BARCODE_ITF14, false},
    {"codabar", BARCODE_CODABAR, false},
    {"gs1-128", BARCODE_GS1_128, false},
    {"datamatrix", BARCODE_DATAMATRIX, true},
    {"pdf417", BARCODE_PDF417, true},
    {"qr", BARCODE_QRCODE, true},
};

const Symbology* symbologyOf(const QString& type)
{
    for (const Symbology& s : kSymbologies)
        if (type == QLatin1String(s.name))
            return &s;
    return nullptr;
}

using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// The digits of an EAN-8 or EAN-13 as the type asks: zint tells the two apart
// by length only, so an EAN-8 of more digits would silently become an EAN-13.
QString lengthError(const QString& type, const QString& data)
{
    const int digits = int(data.size());
    if (type == QLatin1String("ean8") && digits != 7 && digits != 8)
        return QStringLiteral("EAN-8 needs 7 or 8 digits");
    if (type == QLatin1String("ean13") && digits != 12 && digits != 13)
        return QStringLiteral("EAN-13 needs 12 or 13 digits");
    return {};
}

// zint's plain EAN reads eight digits as an EAN-13 still lacking its check
// digit; its checking form takes them as an EAN-8 with one, and verifies it.
int zintSymbologyFor(const Symbology& s, const QString& data)
{
    if (QLatin1String(s.name) == QLatin1String("ean8") && data.size() == 8)
        return BARCODE_EANX_CHK;
    return s.zint;
}

// zint's own message without its error number: "Invalid check digit '3', expecting '2'".
QString reasonOf(const zint_symbol& symbol)
{
    QString text = QString::fromLatin1(symbol.errtxt);
    const int colon = text.indexOf(QLatin1String(": "));
    if (text.startsWith(QLatin1String("Error ")) && colon > 0)
        text = text.mid(colon + 2);
    return text.isEmpty() ? QStringLiteral("not a valid value") : text;
}

// Encodes and lays out the symbol in zint's units; null with `error` set on failure.
Symbol encode(const Symbology& s, const BarcodeRequest& r, float height, QString* error)
{
    Symbol symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        *error = QStringLiteral("out of memory");
        return symbol;
    }
    symbol->symbology = zintSymbologyFor(s, r.data);
    symbol->show_hrt = (r.showText && r.layout == BarcodeTextLayout::Standard && !s.twoDimensional) ? 1 : 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    if (r.quietZones)
        symbol->output_options |= BARCODE_QUIET_ZONES;
    if (height > 0)
        symbol->height = height;
    // The data goes in as the characters it is: zint encodes each in what the
    // symbology can hold (Code 128: Latin-1) or refuses it, and prints them
    // under the bars as given, never as the bytes of their UTF-8 form.
    symbol->input_mode = UNICODE_MODE;
    // GS1 application identifiers are written in parentheses, as printed
    // under the bars: square brackets would read as an expression in a memo.
    if (s.zint == BARCODE_GS1_128 && r.data.startsWith('('))
        symbol->input_mode |= GS1PARENS_MODE;
    const QByteArray bytes = r.data.toUtf8();
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())) >=
            ZINT_ERROR ||
        ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        *error = reasonOf(*symbol);
        return Symbol(nullptr, ZBarcode_Delete);
    }
    return symbol;
}

void addCenteredText(const BarcodeRequest& r, const zint_symbol& symbol, QRectF* area, BarcodeShape* shape)
{
    if (!r.showText || r.centeredTextHeightMm >= r.boxMm.height())
        return;
    area->setHeight(r.boxMm.height() - r.centeredTextHeightMm);
    BarcodeText text;
    text.rect = QRectF(r.boxMm.left(), area->bottom(), r.boxMm.width(), r.centeredTextHeightMm);
    // EAN-13 data of twelve digits gets its check digit in the symbol: print it too.
    text.text = QString::fromUtf8(reinterpret_cast<const char*>(symbol.text));
    if (text.text.isEmpty())
        text.text = r.data;
    shape->texts.push_back(text);
}

}  // namespace

QStringList barcodeTypes()
{
    QStringList names;
    for (const Symbology& s : kSymbologies)
        names << QLatin1String(s.name);
    return names;
}

BarcodeShape buildBarcode(const BarcodeRequest& r)
{
    BarcodeShape shape;
    const Symbology* s = symbologyOf(r.type);
    if (!s) {
        shape.error = QStringLiteral("unknown bar code type \"%1\"").arg(r.type);
        return shape;
    }
    shape.error = lengthError(r.type, r.data);
    if (!shape.error.isEmpty())
        return shape;
    Symbol symbol = encode(*s, r, 0, &shape.error);
    if (!symbol)
        return shape;
    const bool standardText = symbol->show_hrt != 0;
    if (!s->twoDimensional && standardText) {
        // Bars as tall as the box leaves room for, with the text at its true
        // size under them: the symbol's height in vector units grows in step
        // with the bar height asked for, so two heights tell how, and a third
        // encoding fills the box.
        const double askedHeight = symbol->height;
        const double firstUnits = symbol->vector->height;
        const double w = symbol->vector->width;
        Symbol taller = encode(*s, r, float(askedHeight * 2), &shape.error);
        if (!taller)
            return shape;
        const double unitsPerHeight = (taller->vector->height - firstUnits) / askedHeight;
        const double textUnits = firstUnits - unitsPerHeight * askedHeight;
        const double boxUnits = r.boxMm.height() / (r.boxMm.width() / w);
        const double barHeight = unitsPerHeight > 0 ? std::max(5.0, (boxUnits - textUnits) / unitsPerHeight)
                                                    : askedHeight;
        symbol = encode(*s, r, float(barHeight), &shape.error);
        if (!symbol)
            return shape;
    }
    QRectF area = r.boxMm;
    if (!s->twoDimensional && !standardText && r.layout == BarcodeTextLayout::Centered)
        addCenteredText(r, *symbol, &area, &shape);
    const double w = symbol->vector->width, h = symbol->vector->height;
    if (w <= 0 || h <= 0)
        return shape;
    double sx = area.width() / w, sy = area.height() / h;
    double ox = area.left(), oy = area.top();
    if (s->twoDimensional || standardText) {  // one scale both ways, centred
        const double scale = std::min(sx, sy);
        ox += (area.width() - w * scale) / 2;
        oy += (area.height() - h * scale) / 2;
        sx = sy = scale;
    }
    const bool fullHeightBars = !s->twoDimensional && !standardText;
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next) {
        // Linear symbols without zint's text: bars run the full height of the area.
        const double top = fullHeightBars ? area.top() : oy + rect->y * sy;
        const double height = fullHeightBars ? area.height() : rect->height * sy;
        shape.bars.emplace_back(ox + rect->x * sx, top, rect->width * sx, height);
    }
    for (const zint_vector_string* str = symbol->vector->strings; standardText && str; str = str->next) {
        // zint places a string by its baseline; the box ends a little below it.
        BarcodeText text;
        text.text = QString::fromUtf8(reinterpret_cast<const char*>(str->text));
        const double size = str->fsize * sy;  // mm
        const double width = (str->width > 0 ? str->width : str->fsize * str->length) * sx;
        const double x = ox + str->x * sx;
        const double left = str->halign == 1 ? x : str->halign == 2 ? x - width : x - width / 2;
        text.align = str->halign == 1 ? HAlign::Left : str->halign == 2 ? HAlign::Right : HAlign::Center;
        text.rect = QRectF(left, oy + str->y * sy - size * 1.1, width, size * 1.35);
        text.sizePt = size / 25.4 * 72;
        shape.texts.push_back(text);
    }
    return shape;
}

BarcodeShape buildBarcode(const QString& type, const QString& data, const QRectF& boxMm, bool showText,
                          double textHeightMm)
{
    BarcodeRequest request;
    request.type = type;
    request.data = data;
    request.boxMm = boxMm;
    request.showText = showText;
    request.layout = BarcodeTextLayout::Centered;
    request.quietZones = false;
    request.centeredTextHeightMm = textHeightMm;
    BarcodeShape shape = buildBarcode(request);
    if (!shape.error.isEmpty())
        throw ReportError(QStringLiteral("bar code \"%1\": %2").arg(data, shape.error));
    return shape;
}

BarcodeRequest barcodeRequestFor(const ReportObject& o, const QString& data, const QRectF& boxMm)
{
    BarcodeRequest request;
    request.type = o.barcodeType;
    request.data = data;
    request.boxMm = boxMm;
    request.showText = o.showText;
    request.layout = o.textLayout;
    request.quietZones = o.quietZones;
    request.centeredTextHeightMm = textHeightMm(o.font, o.width, data, false);
    return request;
}

}  // namespace report
